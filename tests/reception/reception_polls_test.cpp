#include <gtest/gtest.h>

#include "reception/reception_polls.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

class Polls : public test::KioskTest {};

TEST_F(Polls, ReceptionReplyReadsEveryTag) {
  const ReceptionReply r = ReadReceptionReply(
      S("count[3분]count time[1시간 30분]time persontypes[2]persontypes waitnotpersonuseYN[y]waitnotpersonuseYN "
        "WaitMenu[Y]WaitMenu WaitTableCount[4]WaitTableCount waitText[가!줄바꿈!나\r\n다]waitText "
        "WaitSCM[접수!줄바꿈!완료]WaitSCM"));
  EXPECT_EQ(r.count, S("3"));
  EXPECT_EQ(r.minutes, S("90"));
  EXPECT_EQ(r.personTypes, 2);
  EXPECT_EQ(r.askPartySize, true);  // lower-case y asks
  EXPECT_EQ(r.waitMenu, S("Y"));
  EXPECT_EQ(r.waitTableCount, 4);
  EXPECT_EQ(r.waitText, S("가\r\n나\n다"));
  EXPECT_EQ(r.waitSCM, S("접수\r\n완료"));
}

TEST_F(Polls, MissingTagsGiveTheirOwnDefaults) {
  // The blank reply of a transport failure.
  const ReceptionReply r = ReadReceptionReply(u"");
  EXPECT_FALSE(r.count);
  EXPECT_EQ(r.minutes, S("0"));
  EXPECT_EQ(r.personTypes, 0);  // the total
  EXPECT_FALSE(r.askPartySize);  // kept
  EXPECT_EQ(r.waitMenu, S(""));
  EXPECT_EQ(r.waitTableCount, 0);
  EXPECT_EQ(r.waitText, S(""));
  EXPECT_EQ(r.waitSCM, S(""));
  EXPECT_EQ(ReadReceptionReply(S("waitnotpersonuseYN[Y]waitnotpersonuseYN")).askPartySize, false);
  // A missing time tag is "0" without an evaluation error line.
  EXPECT_TRUE(LogText().isEmpty());

  const WaitFigures f = ReadWaitFigures(S("count[12분]count time[2일]time"));
  EXPECT_EQ(f.count, S("12"));
  EXPECT_EQ(f.minutes, S("720"));
  EXPECT_EQ(ReadWaitFigures(S("time[]time")).minutes, S("0"));
}

TEST_F(Polls, OpeningHoursFromTheReply) {
  const std::optional<OpeningHours> h =
      ReadOpeningHours(S("opentime[9]opentime opentimeM[0]opentimeM closetime[26]closetime closetimeM[30]closetimeM"));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->m_OpenTime, S("09:00"));
  EXPECT_EQ(h->m_CloseTime, S("26:30"));
  EXPECT_EQ(h->m_CloseTimeText, S("익일 02:30"));
  // One tag is enough to apply; a missing one reads "".
  const std::optional<OpeningHours> one = ReadOpeningHours(u"closetime[21]closetime");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->m_OpenTime, S(":"));
  EXPECT_EQ(one->m_CloseTime, S("21:"));
  // None: the store said nothing of its hours.
  EXPECT_FALSE(ReadOpeningHours(u""));
  EXPECT_FALSE(ReadOpeningHours(u"<h1>500 Internal Server Error</h1>"));
}

TEST_F(Polls, LogLines) {
  FormBody body(S("kiosk"), S("pa&ss"));
  EXPECT_EQ(RequestLogLine(S("WaitLoad() ... "), S("https://h/program/WaitLoad.php"), body),
            S("WaitLoad() ... https://h/program/WaitLoad.php?ID=kiosk&PassWord=********"));
  EXPECT_EQ(SameReplyLogLine(S("WaitLoad() ... "), 7), S("WaitLoad() ... ResponseStr: 직전과 동일. 7ms 걸림."));
  EXPECT_EQ(WaitFiguresReplyLogLine(S("<x>count[3]count")), S("WaitLoad() ... ResponseStr:\r\n... count[3]count"));
  EXPECT_EQ(WaitFiguresReplyLogLine(S("oops")), S("WaitLoad() ... ResponseStr:\r\n... oops"));
}

TEST_F(Polls, RegistrationBodyAndVerdict) {
  const FormBody b = RegistrationBody(S("kiosk"), S("pw"), S("<persontype>0</persontype><totalcount>3</totalcount>"),
                                      S("01012345678"), S("a+b & c\r\n"), false);
  EXPECT_EQ(b.Text(), S("ID=kiosk&PassWord=pw&personcount=<persontype>0</persontype><totalcount>3</totalcount>"
                        "&phone=01012345678&menu=") +
                          QibEncodeAA(S("a+b & c\r\n")) + S("&table=N&name="));
  EXPECT_FALSE(b.Text().contains(u'+'));  // only the order text is escaped, and it is
  EXPECT_EQ(RegistrationBody(S("i"), S("p"), S(""), S("010"), S(""), true).Text(),
            S("ID=i&PassWord=p&personcount=&phone=010&menu=&table=Y&name="));

  EXPECT_EQ(ReadRegistrationVerdict(u"등록 성공"), RegistrationVerdict::Registered);
  EXPECT_EQ(ReadRegistrationVerdict(u"이미 성공"), RegistrationVerdict::Registered);
  EXPECT_EQ(ReadRegistrationVerdict(u"이미 등록"), RegistrationVerdict::AlreadyRegistered);
  EXPECT_EQ(ReadRegistrationVerdict(u""), RegistrationVerdict::Refused);
  EXPECT_EQ(ReadRegistrationVerdict(u"<h1>500</h1>"), RegistrationVerdict::Refused);
}

TEST(RefreshGateRule, ByGateHoursAndScreen) {
  struct Row {
    bool gate, directIn;
    std::optional<bool> within;
    bool closedVisible;
    int screen;
    bool showClosed, hideClosed;
    std::optional<bool> notice;
    bool reset;
  };
  const Row rows[] = {
      {true, false, false, false, 0, true, false, {}, false},   // outside the hours: closed
      {true, false, false, false, 1, true, false, {}, false},
      {true, true, true, true, 0, false, true, true, false},    // inside: closed off, notice by WaitDirectin
      {true, false, true, false, 1, false, false, false, false},
      {false, false, true, false, 0, false, false, {}, true},   // gate off: a reset that closes
      {false, false, true, false, 1, false, false, {}, true},
      {false, false, true, true, 0, false, false, {}, false},   // already closed
      // Gate off: a guest on the party-size or completion screen is left alone.
      {false, false, true, false, 2, false, false, {}, false},
      {false, false, true, false, 3, false, false, {}, false},
      // Gate on: the hours cover the party-size screen too.
      {true, false, false, false, 2, true, false, {}, false},
      {true, true, true, true, 2, false, true, true, false},
      // The completion screen waits for its countdown's reset.
      {true, false, false, false, 3, false, false, {}, false},
      {true, true, true, false, 3, false, false, {}, false},
      // No reply has carried the hours yet: the gate changes nothing.
      {true, true, std::nullopt, false, 0, false, false, {}, false},
      {true, true, std::nullopt, true, 1, false, false, {}, false},
      {false, false, std::nullopt, false, 0, false, false, {}, true},
  };
  for (const Row& r : rows) {
    const RefreshGate g = RefreshGateAfter(r.gate, r.directIn, r.within, r.closedVisible, r.screen);
    SCOPED_TRACE(testing::Message() << r.gate << r.directIn << (r.within ? int(*r.within) : -1) << r.closedVisible
                                    << " screen " << r.screen);
    EXPECT_EQ(g.showClosed, r.showClosed);
    EXPECT_EQ(g.hideClosed, r.hideClosed);
    EXPECT_EQ(g.notice, r.notice);
    EXPECT_EQ(g.reset, r.reset);
  }
}

}  // namespace
}  // namespace kiosk
