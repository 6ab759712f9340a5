/*
 * Maps stored port texts to device paths and drives one write-only raw serial port. Open sets up
 * the descriptor and reports failure by return value. Output appends to pending_, and Push writes
 * as much as the non-blocking descriptor accepts, with sent_ marking how far it got. Later Output
 * or OutBufferCount calls resume from there, and write failures go through Raise.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "common/installation.h"
#include "common/misc.h"

namespace kiosk {
namespace {

// Any rate outside these eight gives nullopt, which Open reports as unsupported.
std::optional<speed_t> SpeedOf(int32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return std::nullopt;
  }
}

// The text of errno, read before anything else can change it.
QString Reason(int error = errno) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

std::optional<QString> SerialDeviceForPort(const QString& portText) {
  if (!portText.startsWith(u"COM")) return std::nullopt;
  const int32_t n = ToLong(portText.mid(3));
  // "COM0" and negative numbers give no device.
  if (n < 1) return std::nullopt;
  const QString key = QStringLiteral("COM") + QString::number(n);
  const QString mapped = ReadInstallation(QString::fromUtf16(설치키::직렬), key);
  if (!mapped.isEmpty()) {
    // A mapped value that is not absolute gives no device rather than the /dev/ttyS fallback.
    if (!mapped.startsWith(u'/')) return std::nullopt;
    return mapped;
  }
  // For example, "COM3" with no setting gives /dev/ttyS2.
  return QStringLiteral("/dev/ttyS") + QString::number(int64_t(n) - 1);
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const QString& device, int32_t baud, QString* why) {
  // Closing first keeps a reopen from leaking the old descriptor; fail closes again so a
  // half-configured one is not left open.
  Close();
  const auto fail = [&](const QString& reason) {
    if (why) *why = reason;
    Close();
    return false;
  };
  const std::optional<speed_t> speed = SpeedOf(baud);
  if (!speed) return fail(QStringLiteral("unsupported baud rate %1").arg(baud));
  // Non-blocking: neither the open (carrier) nor a write may hold the window.
  const QByteArray path = QFile::encodeName(device);
  fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return fail(Reason());
  // Set before the remaining checks so that later write errors can name the device.
  device_ = device;
  if (!::isatty(fd_)) return fail(QStringLiteral("not a terminal device"));
  // A second opener (another program) is refused while we print.
  if (::ioctl(fd_, TIOCEXCL) != 0) return fail(Reason());
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail(Reason());
  ::cfmakeraw(&t);
  // Flow control is cleared so output never stalls on XOFF or CTS. CLOCAL ignores the modem lines,
  // and zero VMIN and VTIME keep reads from waiting.
  t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, *speed) != 0 || ::cfsetospeed(&t, *speed) != 0) return fail(Reason());
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(Reason());
  pending_.clear();
  sent_ = 0;
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  pending_.clear();
  sent_ = 0;
}

void SerialPort::Push() {
  while (sent_ < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.constData() + sent_, size_t(pending_.size() - sent_));
    if (n > 0) {
      sent_ += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as EIO, so the loop cannot spin without progress.
    const int error = n < 0 ? errno : EIO;
    // The kernel buffer is full: bytes from sent_ on stay queued for the next call.
    if (error == EAGAIN || error == EWOULDBLOCK) return;
    Raise(eno::PathFileAccess, QStringLiteral("쓰기 실패 ") + device_ + QStringLiteral(": ") + Reason(error));
  }
  pending_.clear();
  sent_ = 0;
}

void SerialPort::Output(const QByteArray& bytes) {
  if (fd_ < 0) Raise(eno::InvalidCall, QStringLiteral("port not open"));
  pending_ += bytes;
  Push();
}

int64_t SerialPort::OutBufferCount() {
  if (fd_ < 0) Raise(eno::InvalidCall, QStringLiteral("port not open"));
  Push();
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
    const int error = errno;
    Raise(eno::PathFileAccess, QStringLiteral("TIOCOUTQ ") + device_ + QStringLiteral(": ") + Reason(error));
  }
  // For example, 100 pending with 60 sent and 25 in the driver's queue gives 65.
  return int64_t(pending_.size() - sent_) + queued;
}

void SerialPort::Drain() {
  if (fd_ < 0) Raise(eno::InvalidCall, QStringLiteral("port not open"));
  // Blocks until the driver's queue is empty; an interrupted wait is retried.
  while (::tcdrain(fd_) != 0) {
    const int error = errno;
    if (error != EINTR) Raise(eno::PathFileAccess, QStringLiteral("tcdrain ") + device_ + QStringLiteral(": ") + Reason(error));
  }
}

}  // namespace kiosk
