#include "support/test_support.h"

#include <QFile>
#include <QRegularExpression>

#include "common/log.h"
#include "common/state.h"
#include "common/util_lib.h"
#include "platform/codepage.h"
#include "platform/program_folder.h"

namespace kiosk::test {

void KioskTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  SetProgramFolder(dir_.path());
  SetClock(&clock_);
  SetMessageBoxes(&boxes_);
  ResetSharedState();
}

void KioskTest::TearDown() {
  UtilLib::SetObserver(nullptr);
  SetMessageBoxes(nullptr);
  SetClock(nullptr);
  SetProgramFolder(QString());
  ResetSharedState();
}

QString KioskTest::LogText(const QString& suffix) const {
  return FromAnsi(FileBytes(DailyLogName(clock_.now.date(), suffix)));
}

QStringList KioskTest::LogLines(const QString& suffix) const {
  QStringList lines = LogText(suffix).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  static const QRegularExpression stamp(QStringLiteral(R"(^\[\d{6}-\d{6}\.\d{3}\])"));
  for (QString& l : lines) l.remove(stamp);
  return lines;
}

QByteArray KioskTest::FileBytes(const QString& name) const {
  QFile f(dir_.filePath(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void KioskTest::WriteFileBytes(const QString& name, const QByteArray& bytes) const {
  QFile f(dir_.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray Hex(const char* text) {
  QByteArray t(text);
  t.replace(' ', "");
  t.replace('\n', "");
  return QByteArray::fromHex(t);
}

}  // namespace kiosk::test
