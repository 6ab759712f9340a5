/*
 * KioskTest points the program folder, user folder, clock and message boxes at per-test objects
 * and resets shared state. TearDown clears each of them, and the UtilLib observer as well, so no
 * hook outlives its test. The helpers read and write files only inside the test's temporary
 * folder.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <QFile>
#include <QRegularExpression>

#include "common/log.h"
#include "common/state.h"
#include "common/util_lib.h"
#include "platform/codepage.h"
#include "platform/program_folder.h"
#include "platform/user_settings.h"

namespace kiosk::test {

void KioskTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  SetProgramFolder(dir_.path());
  SetUserConfigFolder(dir_.filePath(QStringLiteral("user/fsPelvo")));
  SetClock(&clock_);
  SetMessageBoxes(&boxes_);
  ResetSharedState();
}

void KioskTest::TearDown() {
  UtilLib::SetObserver(nullptr);
  SetMessageBoxes(nullptr);
  SetClock(nullptr);
  SetProgramFolder(QString());
  SetUserConfigFolder(QString());
  ResetSharedState();
}

QString KioskTest::LogText(const QString& suffix) const {
  return FromAnsi(FileBytes(DailyLogName(clock_.now.date(), suffix)));
}

QStringList KioskTest::LogLines(const QString& suffix) const {
  // Records end in CRLF, so the text "a\r\nb\r\n" splits into "a", "b" and "". The trailing empty
  // item is dropped, leaving two lines.
  QStringList lines = LogText(suffix).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  // Only a stamp at the very start of a line is removed: six digits, a dash, six digits, a dot and
  // three digits, in brackets.
  static const QRegularExpression stamp(QStringLiteral(R"(^\[\d{6}-\d{6}\.\d{3}\])"));
  for (QString& l : lines) l.remove(stamp);
  return lines;
}

QByteArray KioskTest::FileBytes(const QString& name) const {
  QFile f(dir_.filePath(name));
  // A missing or unreadable file gives empty bytes, the same as an empty file.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void KioskTest::WriteFileBytes(const QString& name, const QByteArray& bytes) const {
  QFile f(dir_.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

int DeadPid() {
  const pid_t pid = ::fork();
  // The child exits at once and the parent reaps it, so the pid names no process. If fork fails,
  // -1 is returned.
  if (pid == 0) ::_exit(0);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return int(pid);
}

bool MakeOlder(const QString& path, int seconds) {
  // Access and modification times are both set to the same moment, whole seconds only. A symbolic
  // link itself is changed, not its target.
  const struct timespec when[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, AT_SYMLINK_NOFOLLOW) == 0;
}

QByteArray Hex(const char* text) {
  QByteArray t(text);
  t.replace(' ', "");
  t.replace('\n', "");
  return QByteArray::fromHex(t);
}

}  // namespace kiosk::test
