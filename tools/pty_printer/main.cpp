// pty_printer <file>: a stand-in receipt printer on a pseudo-terminal for
// the demo. Prints "ready <device>" once the device can be opened (put it in
// install.ini [Serial] COM<n>), appends every byte received to <file> and,
// at every cut, prints the receipt so far as readable text. Ends on SIGINT
// or SIGTERM.
//
// pty_printer --show <file>: prints a received byte file as readable text.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <csignal>
#include <cstdio>

#include "receipt_text.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Print(const QByteArray& bytes) {
  std::fputs(kiosk::demo::ReadableReceipt(bytes).toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--show") {
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    Print(f.readAll());
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_printer <file> | pty_printer --show <file>\n");
    return 2;
  }
  int master = -1, slave = -1;
  char name[128] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  // Raw, as a printer line is: no CR LF translation, no echo.
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return 1;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("ready %s\n", name);
  std::fflush(stdout);

  QByteArray pending;  // since the last cut
  while (!g_stop) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) continue;
    out.write(buffer, n);
    out.flush();
    pending.append(buffer, n);
    const qsizetype cut = pending.lastIndexOf("\x1Bi");
    if (cut >= 0) {
      Print(pending.left(cut + 2));
      pending.remove(0, cut + 2);
    }
  }
  if (!pending.isEmpty()) Print(pending);
  ::close(slave);
  ::close(master);
  return 0;
}
