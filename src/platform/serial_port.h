#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kiosk {

// The device of a stored port text ("COM" and its number, as the settings
// store it upper-cased): the installation settings' [Serial] COM<n> when set
// (an absolute path such as /dev/ttyUSB0 or a /dev/serial/by-id link), else
// /dev/ttyS<n-1>. No device for a text without a port number of 1 or more
// ("없음", "COM0"). The path is made from the number or that setting only.
std::optional<QString> SerialDeviceForPort(const QString& portText);

// One serial port, written only: raw (no output processing, so LF stays LF),
// 8 data bits, no parity, 1 stop bit, no flow control, opened exclusively.
// Writes never block; bytes the kernel cannot take yet wait in our own
// buffer and are handed on by later calls. Closed when destroyed.
class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // False (with the reason in *why) when the device cannot be opened or set
  // up, or the rate is not a standard one.
  bool Open(const QString& device, int32_t baud, QString* why = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Queues bytes and hands the kernel what it takes now. Raises on a write
  // failure (device gone).
  void Output(const QByteArray& bytes);
  // Bytes not yet on the line as far as the kernel knows: ours still waiting
  // plus the driver's output queue (TIOCOUTQ). Hands on what it can first.
  int64_t OutBufferCount();
  // Waits until the driver has sent everything (tcdrain).
  void Drain();

 private:
  void Push();

  int fd_ = -1;
  QString device_;
  QByteArray pending_;
  qsizetype sent_ = 0;  // bytes of pending_ already taken by the kernel
};

}  // namespace kiosk
