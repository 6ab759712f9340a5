/*
 * Tests for 설정_읽기2, which posts to the waitloading page and sets six switches in G from the tags
 * of the reply. Current and Set read and write those switches as an array in one fixed order. Each
 * row can therefore set a known starting state, override the service's reply, call the function
 * and compare all six. The function returns true in every case shown, including a refused
 * connection, so the tests judge it by the switches and the log it writes.
 */
#include <gtest/gtest.h>

#include "common/log.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "startup/server_switches.h"
#include "support/store_fixture.h"

namespace kiosk {
namespace {

const QString kPage = QString::fromUtf16(페이지::waitloading);

// m_Hide010, m_AskTableShare, m_HoursGate, m_MaskPhone, m_TableBSkip1, m_DirectIn
using Switches = std::array<bool, 6>;

// The order here must match Set and the comment above Switches, or rows compare the wrong
// switches.
Switches Current() {
  return {G.m_Hide010, G.m_AskTableShare, G.m_HoursGate, G.m_MaskPhone, G.m_TableBSkip1, G.m_DirectIn};
}

void Set(const Switches& s) {
  G.m_Hide010 = s[0];
  G.m_AskTableShare = s[1];
  G.m_HoursGate = s[2];
  G.m_MaskPhone = s[3];
  G.m_TableBSkip1 = s[4];
  G.m_DirectIn = s[5];
}

class ServerSwitchesTest : public test::StoreTest {};

// Each tag compares its whole value, case-sensitively. WaitTableCountYN, WaitTableBSkip1 and
// WaitDirectin turn their switch on only for exactly "Y". WaitApp_010hide turns Hide010 off only
// for "N", WaitYN turns HoursGate off only for "N", and WaitMaskingYN turns MaskPhone off only for
// "Y". A tag missing from the reply leaves its switch as it was.
TEST_F(ServerSwitchesTest, EachSwitchComparesItsWholeValue) {
  const Switches off{}, on{true, true, true, true, true, true};
  struct Row {
    const char* reply;
    Switches before, after;
  };
  const std::vector<Row> rows = {
      {"WaitYN[N]WaitYN", on, {true, true, false, true, true, true}},
      {"WaitYN[n]WaitYN", off, {false, false, true, false, false, false}},
      {"WaitYN[]WaitYN", off, {false, false, true, false, false, false}},
      {"WaitYN[Y]WaitYN", off, {false, false, true, false, false, false}},
      {"WaitMaskingYN[Y]WaitMaskingYN", on, {true, true, true, false, true, true}},
      {"WaitMaskingYN[y]WaitMaskingYN", off, {false, false, false, true, false, false}},
      {"WaitApp_010hide[N]WaitApp_010hide WaitTableCountYN[y]WaitTableCountYN", on,
       {false, false, true, true, true, true}},
      {"WaitApp_010hide[x]WaitApp_010hide WaitTableCountYN[Y]WaitTableCountYN WaitTableBSkip1[Y]WaitTableBSkip1 "
       "WaitDirectin[Y]WaitDirectin",
       off, {true, true, false, false, true, true}},
      {"WaitTableBSkip1[YY]WaitTableBSkip1 WaitDirectin[ Y]WaitDirectin", on, {true, true, true, true, false, false}},
      // No tag: nothing changes, from either side.
      {"", on, on},
      {"<html>error</html>", off, off},
  };
  for (const Row& r : rows) {
    Set(r.before);
    // The override replaces the page's reply for each row in turn, so each call sees only its own
    // row's text.
    Service().OverrideReply(kPage, QString::fromUtf8(r.reply));
    EXPECT_TRUE(설정_읽기2());
    EXPECT_EQ(Current(), r.after) << r.reply;
  }
}

// The demo store's defaults, with WaitDirectin set to Y, give this combination. The request body
// carries only ID and PassWord.
TEST_F(ServerSwitchesTest, ReadsTheDemoStoreAndLogsRequestAndCollapsedReply) {
  Service().UpdateData([](store::StoreData& d) { d.switches[QStringLiteral("WaitDirectin")] = QStringLiteral("Y"); });
  EXPECT_TRUE(설정_읽기2());
  EXPECT_EQ(Current(), (Switches{false, true, true, true, false, true}));
  ASSERT_EQ(Service().Requests().size(), 1u);
  EXPECT_EQ(Service().Requests()[0].text, u"ID=demo&PassWord=demo1234");

  Service().OverrideReply(kPage, QStringLiteral("WaitYN[N]WaitYN\r\r\r\n\n\n"));
  // The day's log file is deleted first so that LogLines returns only this call's lines. The
  // logged address carries the masked body, and the reply is logged with its runs of breaks
  // collapsed.
  QFile::remove(PathOf(DailyLogName(clock_.now.date(), QStringLiteral("_WinHttp_1"))));
  EXPECT_TRUE(설정_읽기2());
  EXPECT_EQ(LogLines(QStringLiteral("_WinHttp_1")),
            (QStringList{QStringLiteral("WaitLoad(2) ... ") + G.m_BaseURL + kPage +
                             QStringLiteral("?ID=demo&PassWord=********"),
                         QStringLiteral("WaitLoad(2) ... ResponseStr:"), QStringLiteral("WaitYN[N]WaitYN"), QString()}));
}

// RefusedBaseUrl makes the post fail in the transport. The mixed switches then stay as set, and
// the log still records an empty ResponseStr.
TEST_F(ServerSwitchesTest, ATransportFailureChangesNoSwitch) {
  const Switches mixed{true, false, true, false, true, false};
  Set(mixed);
  G.m_BaseURL = RefusedBaseUrl();
  EXPECT_TRUE(설정_읽기2());
  EXPECT_EQ(Current(), mixed);
  EXPECT_TRUE(LogText(QStringLiteral("_WinHttp_1")).endsWith(u"]WaitLoad(2) ... ResponseStr:\r\n\r\n"));
}

}  // namespace
}  // namespace kiosk
