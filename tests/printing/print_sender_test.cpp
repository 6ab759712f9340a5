/*
 * Tests how queued slot texts reach the printers. JoinSlotsOnSharedPorts merges slots that name
 * the same port, and 출력데이터_출력 opens each port, sends the text in chunks and reports failures. The
 * Sender fixture maps COMn to pty pairs through the installation file and fills G's slot names,
 * ports and data. It also passes a wait callback that logs the delay, moves the fake clock and
 * reads every printer that is not stalled. As a result, events_ records waits, received byte
 * counts and message boxes in the order they happened, and most tests compare that list.
 */
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>

#include "common/ini.h"
#include "common/installation.h"
#include "common/state.h"
#include "platform/codepage.h"
#include "printing/print_sender.h"
#include "printing/print_slots.h"
#include "support/pty_pair.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

TEST(SlotJoin, TextsOfAPortEndInItsLowestSlotWithText) {
  struct Case {
    std::array<const char*, 4> data, ports, joined;
  };
  // Each slot's text moves into the lowest slot with text that names the same port, compared
  // exactly. An empty slot does not collect, so with slot 0 empty the texts gather in slot 1.
  // Blank port names also match each other.
  const std::vector<Case> cases = {
      {{"A", "B", "C", ""}, {"COM1", "COM2", "COM1", "COM1"}, {"AC", "B", "", ""}},
      {{"", "B", "C", "D"}, {"COM2", "COM2", "COM2", "COM2"}, {"", "BCD", "", ""}},  // empty slot 0 gets nothing
      {{"A", "B", "C", "D"}, {"COM1", "com1", "COM1", "COM3"}, {"AC", "B", "", "D"}},  // exact comparison
      {{"A", "", "", "D"}, {"", "", "", ""}, {"AD", "", "", ""}},
      {{"", "", "", ""}, {"COM1", "COM1", "COM1", "COM1"}, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    std::array<QString, 4> data, ports;
    for (size_t i = 0; i < 4; ++i) {
      data[i] = QString::fromLatin1(c.data[i]);
      ports[i] = QString::fromLatin1(c.ports[i]);
    }
    JoinSlotsOnSharedPorts(data, ports);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(data[i].toStdString(), c.joined[i]) << "slot " << i;
  }
}

// Printers on pseudo terminals, with a wait that only records and moves the
// fake clock on. At every wait the test reads what each printer has received.
class Sender : public test::KioskTest {
 protected:
  // Records every message box, critical or plain, as an event, so boxes can be ordered against
  // waits and received data.
  class SequencedBoxes : public MessageBoxService {
   public:
    explicit SequencedBoxes(Sender& t) : t_(t) {}
    void Critical(const QString& text, QWidget*) override { t_.events_.push_back("box " + text.toStdString()); }
    void Plain(const QString& text, QWidget* owner) override { Critical(text, owner); }

   private:
    Sender& t_;
  };

  void SetUp() override {
    KioskTest::SetUp();
    SetMessageBoxes(&boxes_);
    // 9600 is the rate Open is asked for unless a test changes it, and the open error message
    // shows it.
    G.m_BaudRate = 9600;
  }

  // A printer on COM<n>, mapped through the installation settings.
  test::PtyPair& Printer(int n) {
    // Replacing the map entry destroys any earlier pair for that COM number.
    auto& pty = ptys_[n];
    pty = std::make_unique<test::PtyPair>();
    EXPECT_TRUE(pty->ok());
    WriteIni(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(n), pty->path(), InstallationFile());
    return *pty;
  }

  void Slot(size_t i, const QString& port, const QString& text) {
    G.m_PrintSlotName[i] = QStringLiteral("P%1").arg(i);
    G.m_PrintSlotPort[i] = port;
    G.m_PrintSlotData[i] = text;
  }

  void Collect() {
    for (auto& [n, pty] : ptys_) {
      // A stalled printer is never read, so its master side stays full and the sender sees the
      // line stop taking bytes.
      if (stalled_.count(n)) continue;
      const QByteArray got = pty->ReadAvailable();
      if (got.isEmpty()) continue;
      received_[n] += got;
      events_.push_back("COM" + std::to_string(n) + " +" + std::to_string(got.size()));
    }
  }

  bool Send() {
    // The callback stands in for sleeping. It notes the delay, moves the fake clock so deadlines
    // can pass, runs the test's hook, and then collects whatever has arrived.
    const bool ok = 출력데이터_출력([this](int64_t ms) {
      events_.push_back("wait " + std::to_string(ms));
      clock_.ticks += uint64_t(ms);
      if (onWait_) onWait_();
      Collect();
    });
    // A last Collect picks up bytes that arrived after the final wait.
    Collect();
    return ok;
  }

  SequencedBoxes boxes_{*this};
  std::map<int, std::unique_ptr<test::PtyPair>> ptys_;
  std::set<int> stalled_;
  std::map<int, QByteArray> received_;
  std::vector<std::string> events_;
  std::function<void()> onWait_;
};

using Events = std::vector<std::string>;

TEST_F(Sender, NothingWaitingTouchesNoPortAndMakesNoPause) {
  Printer(1);
  Slot(0, QStringLiteral("COM1"), QString());
  Slot(1, QStringLiteral("없음"), QString());
  EXPECT_TRUE(Send());
  // Empty slots open no port and cause no wait, so no event is recorded at all.
  EXPECT_EQ(events_, Events{});
}

TEST_F(Sender, SlotsOnOnePortGoInOneSendThenTheNextPortAfterThePause) {
  Printer(1);
  Printer(2);
  Slot(0, QStringLiteral("COM1"), QStringLiteral("A"));
  Slot(1, QStringLiteral("COM2"), QStringLiteral("B"));
  Slot(2, QStringLiteral("COM1"), QStringLiteral("C"));
  EXPECT_TRUE(Send());
  // COM1 gets A and C joined in one send, 2 bytes, after a 100 ms poll. A 2000 ms pause separates
  // the ports before COM2 receives B.
  EXPECT_EQ(events_, (Events{"wait 100", "COM1 +2", "wait 2000", "wait 100", "COM2 +1"}));
  EXPECT_EQ(received_[1], "AC");
  EXPECT_EQ(received_[2], "B");
  EXPECT_EQ(G.m_PrintSlotData[0], QStringLiteral("AC"));  // left as sent
  EXPECT_TRUE(G.m_PrintSlotData[2].isEmpty());
}

TEST_F(Sender, EmptySlotZeroOnTheSharedPortIsNotServed) {
  Printer(2);
  Slot(0, QStringLiteral("COM2"), QString());
  Slot(1, QStringLiteral("COM2"), QStringLiteral("B"));
  Slot(2, QStringLiteral("COM2"), QStringLiteral("C"));
  Slot(3, QStringLiteral("COM2"), QStringLiteral("D"));
  EXPECT_TRUE(Send());
  // With slot 0 empty, the joined text sits in slot 1. No 2000 ms pause follows, because only one
  // port prints.
  EXPECT_EQ(events_, (Events{"wait 100", "COM2 +3"}));
  EXPECT_EQ(received_[2], "BCD");
}

TEST_F(Sender, LongTextGoesInChunksOf3500CharactersEachDrained) {
  Printer(1);
  QString text(7001, u'a');
  text[3499] = u'가';  // two bytes, still one character of the first chunk
  Slot(0, QStringLiteral("COM1"), text);
  EXPECT_TRUE(Send());
  // The 7001 characters split into chunks of 3500, 3500 and 1. The first chunk holds one two-byte
  // character, so it is 3501 bytes. Each chunk gets one poll before the next one is sent.
  EXPECT_EQ(events_, (Events{"wait 100", "COM1 +3501", "wait 100", "COM1 +3500", "wait 100", "COM1 +1"}));
  EXPECT_EQ(received_[1], ToAnsi(text));
}

TEST_F(Sender, PortThatCannotOpenIsReportedAndTheNextPrinterStillPrints) {
  Printer(1);
  WriteIni(QStringLiteral("Serial"), QStringLiteral("COM5"), PathOf(QStringLiteral("no-such-tty")), InstallationFile());
  Slot(0, QStringLiteral("COM5"), QStringLiteral("ticket"));
  Slot(1, QStringLiteral("COM1"), QStringLiteral("sheet"));
  EXPECT_TRUE(Send());
  const std::string message = "포트를 열 수 없습니다!\r\n\r\n( COM5, 9600 )";
  // The box and the log show the port name and baud rate, and the 2000 ms pause still comes before
  // the next port prints.
  EXPECT_EQ(events_, (Events{"box " + message, "wait 2000", "wait 100", "COM1 +5"}));
  EXPECT_TRUE(LogText().contains(QString::fromStdString(message)));
}

TEST_F(Sender, PortWithoutNumberIsLikeOneThatCannotOpen) {
  Printer(1);
  G.m_BaudRate = 115200;
  // 없음 has no number and therefore no device path. The message names it as given, together with
  // the current rate.
  Slot(0, QStringLiteral("없음"), QStringLiteral("ticket"));
  Slot(1, QStringLiteral("COM1"), QStringLiteral("sheet"));
  EXPECT_TRUE(Send());
  EXPECT_EQ(events_, (Events{"box 포트를 열 수 없습니다!\r\n\r\n( 없음, 115200 )", "wait 2000", "wait 100", "COM1 +5"}));
}

TEST_F(Sender, BytesOnTheWireExactlyAndTheLineSetUp) {
  test::PtyPair& printer = Printer(1);
  G.m_BaudRate = 38400;
  const QString text = QStringLiteral("\x1B@\x1B!0") + QStringLiteral("가▷") + QStringLiteral("\x1B!") + QChar(0) +
                       QStringLiteral("\r\nx\n");
  Slot(0, QStringLiteral("COM1"), text);
  int exclusive = -1;
  // Checked during a wait, while the port is open, so it shows whether exclusive mode covers the
  // send.
  onWait_ = [&] { ioctl(printer.slave(), TIOCGEXCL, &exclusive); };
  EXPECT_TRUE(Send());
  // The text is converted to code page 949 with NUL kept, and CR LF and the lone LF pass through
  // unchanged.
  EXPECT_EQ(received_[1].toHex(' '), test::Hex("1B 40 1B 21 30 B0A1 A2B9 1B 21 00 0D 0A 78 0A").toHex(' '));
  EXPECT_EQ(exclusive, 1);  // while printing
  termios t{};
  ASSERT_EQ(tcgetattr(printer.slave(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
  EXPECT_EQ(printer.OpenCount(), 1);  // closed again
}

TEST_F(Sender, PrinterThatStopsTakingIsReportedClosedAndTheOthersStillPrint) {
  test::PtyPair& stuck = Printer(1);
  Printer(2);
  stuck.Stall();
  stalled_.insert(1);
  Slot(0, QStringLiteral("COM1"), QStringLiteral("ticket"));
  Slot(1, QStringLiteral("COM2"), QStringLiteral("sheet"));
  EXPECT_FALSE(Send());
  // Polls for the deadline of the text (5 s and twice its wire time), then on.
  const auto polls = std::count(events_.begin(), events_.end(), "wait 100");
  EXPECT_GT(polls, 50);
  EXPECT_LT(polls, 60);
  EXPECT_EQ(Events(events_.end() - 3, events_.end()), (Events{"wait 2000", "wait 100", "COM2 +5"}));
  EXPECT_EQ(stuck.OpenCount(), 1);
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmMain->출력데이터_출력[Erl:=10, Eno:=75]")));
}

TEST_F(Sender, DeviceVanishingWhilePrintingIsReportedAndClosed) {
  test::PtyPair& printer = Printer(1);
  Slot(0, QStringLiteral("COM1"), QString(4000, u'a'));
  bool pulled = false;
  // The device vanishes at the first wait, in the middle of the send. The call then returns false
  // and the port is closed again. Marking it stalled keeps Collect away from the closed master.
  onWait_ = [&] {
    if (!pulled) printer.CloseMaster();
    pulled = true;
  };
  stalled_.insert(1);
  EXPECT_FALSE(Send());
  EXPECT_EQ(printer.OpenCount(), 1);
  EXPECT_TRUE(LogText().contains(QStringLiteral("e)frmMain->출력데이터_출력[Erl:=10")));
}

}  // namespace
}  // namespace kiosk
