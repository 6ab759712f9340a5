/*
 * Checks how a COM port name becomes a device path and how SerialPort drives a line, using a
 * pseudo terminal pair in place of a real adapter. SerialDevice tests write port mappings into the
 * installation file's Serial section before looking them up. SerialPortLine tests open the pty's
 * path, inspect the slave side with tcgetattr and ioctl, and read back what the master side
 * received. Each of these tests opens the port before it outputs, drains or closes.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "common/errors.h"
#include "common/ini.h"
#include "common/installation.h"
#include "platform/serial_port.h"
#include "support/pty_pair.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

class SerialDevice : public test::KioskTest {
 protected:
  // Stores one port-to-device entry in the Serial section of the installation file, where
  // SerialDeviceForPort looks up a setting for COMn.
  void Map(const char* port, const QString& device) {
    WriteIni(QStringLiteral("Serial"), QString::fromLatin1(port), device, InstallationFile());
  }
};

TEST_F(SerialDevice, PathComesFromThePortNumberOrItsSetting) {
  Map("COM3", QStringLiteral("/dev/ttyUSB0"));
  Map("COM4", QStringLiteral("ttyUSB1"));  // not an absolute path
  // Without a setting, COMn maps to /dev/ttyS(n-1), so COM12 gives ttyS11. No path comes back for
  // a setting that is not absolute, a zero or negative number, a missing number or another prefix.
  const std::vector<std::pair<const char16_t*, const char*>> cases = {
      {u"COM1", "/dev/ttyS0"},
      {u"COM12", "/dev/ttyS11"},
      {u"COM3", "/dev/ttyUSB0"},
      {u"COM03", "/dev/ttyUSB0"},          // the setting is looked up by the number
      {u"COM1/../../etc/x", "/dev/ttyS0"},  // nothing but the number reaches the path
      {u"COM4", nullptr},
      {u"없음", nullptr},
      {u"COM0", nullptr},
      {u"COM-2", nullptr},
      {u"COM", nullptr},
      {u"COMX", nullptr},
      {u"LPT1", nullptr},
      {u"", nullptr},
  };
  for (const auto& [port, device] : cases) {
    const std::optional<QString> got = SerialDeviceForPort(QString::fromUtf16(port));
    if (device) {
      ASSERT_TRUE(got.has_value()) << QString::fromUtf16(port).toStdString();
      EXPECT_EQ(got->toStdString(), device);
    } else {
      EXPECT_FALSE(got.has_value()) << QString::fromUtf16(port).toStdString();
    }
  }
}

TEST(SerialPortLine, RawEightNoneOneWithoutFlowControlAndExclusive) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  QString why;
  ASSERT_TRUE(port.Open(pty.path(), 115200, &why)) << why.toStdString();
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
  EXPECT_EQ(cfgetispeed(&t), speed_t(B115200));
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  int exclusive = 0;
  ASSERT_EQ(ioctl(pty.slave(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  // One opening is the pair's own and the second is the port's. The count therefore drops back to
  // 1 after Close, and it stays at 1 when Open refuses a rate.
  EXPECT_EQ(pty.OpenCount(), 2);

  port.Close();
  ASSERT_EQ(ioctl(pty.slave(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  EXPECT_EQ(pty.OpenCount(), 1);
}

TEST(SerialPortLine, BytesLeaveUnchangedNulAndLoneLineFeedIncluded) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.path(), 9600));
  // Mixes printer commands, two high bytes, CR LF, a lone LF, NUL and 0xFF. The master must read
  // them byte for byte, so no output processing or NUL stripping may happen on the way.
  const QByteArray bytes = test::Hex("1B40 1B2130 B0A1 1B2100 0D0A 78 0A 00 FF");
  port.Output(bytes);
  // Zero means the pty took everything at once; Drain then waits for the line to empty before the
  // master is read.
  EXPECT_EQ(port.OutBufferCount(), 0);
  port.Drain();
  EXPECT_EQ(pty.ReadAvailable().toHex(' '), bytes.toHex(' '));
}

TEST(SerialPortLine, BytesTheLineCannotTakeStayCounted) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // With the master stalled the pty stops accepting bytes, so Output has to return with bytes
  // still queued instead of blocking.
  pty.Stall();
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.path(), 9600));
  port.Output(QByteArray(100, 'a'));  // does not block
  EXPECT_GT(port.OutBufferCount(), 0);
}

TEST(SerialPortLine, WriteToAVanishedDeviceRaises) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.path(), 9600));
  pty.CloseMaster();  // the adapter is pulled out
  // Once the master is closed, writes on the slave fail, and Output reports this by throwing
  // KioskError rather than through a return value.
  EXPECT_THROW(port.Output(QByteArray("x")), KioskError);
}

TEST_F(SerialDevice, OpenFailsForNoTerminalNoDeviceAndOddRates) {
  WriteFileBytes(QStringLiteral("plain"), "x");
  SerialPort port;
  QString why;
  // A regular file is not a terminal, so Open fails and fills why. A missing path fails too, and
  // afterwards the port is not open.
  EXPECT_FALSE(port.Open(PathOf(QStringLiteral("plain")), 9600, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(port.Open(PathOf(QStringLiteral("missing")), 9600, &why));
  EXPECT_FALSE(port.IsOpen());
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // 12345 has no termios speed constant, so Open refuses it. The pty's open count shows that the
  // port did not keep its descriptor.
  EXPECT_FALSE(port.Open(pty.path(), 12345, &why));
  EXPECT_EQ(pty.OpenCount(), 1);
}

}  // namespace
}  // namespace kiosk
