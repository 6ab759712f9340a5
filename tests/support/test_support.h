#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/message_box.h"

namespace kiosk::test {

// A clock whose wall time and tick counter the test sets. Every tick read
// advances the counter by autoAdvance milliseconds.
class FakeClock : public Clock {
 public:
  QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7, 42));
  uint64_t ticks = 1000;
  uint64_t autoAdvance = 0;
  QDateTime LocalNow() override { return now; }
  uint64_t Milliseconds() override {
    const uint64_t t = ticks;
    ticks += autoAdvance;
    return t;
  }
};

class RecordingBoxes : public MessageBoxService {
 public:
  struct Box {
    bool critical;
    QString text;
    bool warning = false;
    QWidget* owner = nullptr;
  };
  std::vector<Box> boxes;
  void Critical(const QString& text, QWidget* owner) override { boxes.push_back({true, text, false, owner}); }
  void Plain(const QString& text, QWidget* owner) override { boxes.push_back({false, text, false, owner}); }
  void Warning(const QString& text, QWidget* owner) override { boxes.push_back({false, text, true, owner}); }
};

// A fresh program folder, per-user folder (user/fsPelvo in it), clock,
// message boxes and shared state per test.
class KioskTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString Folder() const { return dir_.path(); }
  QString PathOf(const QString& name) const { return dir_.filePath(name); }
  // The day file of suffix at the fake clock's date, decoded from code page 949.
  QString LogText(const QString& suffix = QString()) const;
  // Its records' texts without the time stamp, one per record line.
  QStringList LogLines(const QString& suffix = QString()) const;
  QByteArray FileBytes(const QString& name) const;
  void WriteFileBytes(const QString& name, const QByteArray& bytes) const;

  QTemporaryDir dir_;
  FakeClock clock_;
  RecordingBoxes boxes_;
};

// The pid of a process that has ended and been reaped.
int DeadPid();
// Sets the file's modification time to `seconds` ago.
bool MakeOlder(const QString& path, int seconds);

// Bytes from a hex text ("1B 40 0A"), blanks ignored.
QByteArray Hex(const char* text);

}  // namespace kiosk::test
