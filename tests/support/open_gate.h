#pragma once
#include <QString>
#include <deque>

namespace kiosk::test {

// Holds every open of a file in one folder until the test lets it go
// (fanotify permission events), so that a test sees which files a program
// opens, in their order, and decides when each open goes on: a decode
// worker can be held while the test queues what it likes. Needs
// CAP_SYS_ADMIN (the CI runs the tests as root); where the gate cannot
// stand, Raise() tells why and the test skips. A thread of the test's own
// that opens a file there while the gate stands waits for the test
// itself: write files elsewhere and rename them in.
//
//   OpenGate gate;
//   if (const QString why = gate.Raise(folder); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
//   const QString first = gate.Next(60000);  // held
//   ...
//   gate.Allow();                            // that open goes on
class OpenGate {
 public:
  OpenGate() = default;
  OpenGate(const OpenGate&) = delete;
  OpenGate& operator=(const OpenGate&) = delete;
  ~OpenGate();  // lets every open go, now and later

  // "" when the gate stands on folder, else why not.
  QString Raise(const QString& folder);
  // The name (within the folder) of the next file opened there, whose open
  // is then held, waiting up to ms for it; "" when none comes.
  QString Next(int ms);
  // Lets the oldest held open go on.
  void Allow();
  // Lets every open go on, those held and those to come.
  void Lower();

 private:
  struct Held {
    int fd;
    QString name;
  };
  bool ReadEvents(int ms);
  void Answer(int fd);

  int fanotify_ = -1;
  std::deque<Held> held_;  // held opens, oldest first
  size_t told_ = 0;        // how many of held_ Next has returned
};

}  // namespace kiosk::test
