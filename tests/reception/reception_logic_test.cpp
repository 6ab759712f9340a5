/*
 * Table-driven checks of the reception screen's pure helpers: keypad editing and phone display,
 * party-size counts and their XML, wait words to minutes, service-text breaks and opening hours
 * from server tags. Each row's input is attached to its failure message.
 */
#include <gtest/gtest.h>

#include "reception/reception_logic.h"
#include "support/test_support.h"

namespace kiosk {
namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

TEST(Keypad, EntryEdits) {
  struct Row {
    const char* entry;
    int key;
    const char* after;
  };
  // Digits append up to 11 characters; key 11 prefixes "010" unless the entry already starts with
  // it, with no length check; key 10 drops the last character, key 12 clears and key 13 changes
  // nothing.
  const Row rows[] = {
      {"0101234567", 8, "01012345678"}, {"01012345678", 9, "01012345678"},  // 11 digits: no more
      {"", 11, "010"}, {"0", 11, "0100"}, {"01", 11, "01001"}, {"1234", 11, "0101234"},
      {"010", 11, "010"}, {"0105", 11, "0105"},
      {"11112345678", 11, "01011112345678"},  // no length limit on "010"
      {"01011112345678", 3, "01011112345678"},
      {"", 10, ""}, {"5", 10, ""}, {"0105", 10, "010"}, {"0105", 12, ""}, {"0105", 13, "0105"}};
  for (const Row& r : rows) EXPECT_EQ(KeypadEntryAfter(S(r.entry), r.key), S(r.after)) << r.entry << " key " << r.key;
}

TEST(Keypad, ShownNumber) {
  struct Row {
    const char* entry;
    const char* masked;
    const char* plain;
  };
  // Groups run three digits, four, then the rest; masking hides the second and third digits of the
  // middle group, so 01012345678 shows as 010-1**4-5678.
  const Row rows[] = {{"", "", ""},
                      {"010", "010", "010"},
                      {"0101", "010-1", "010-1"},
                      {"01012", "010-1*", "010-12"},
                      {"010123", "010-1**", "010-123"},
                      {"0101234", "010-1**4", "010-1234"},
                      {"01012345", "010-1**4-5", "010-1234-5"},
                      {"01012345678", "010-1**4-5678", "010-1234-5678"},
                      {"0111234567", "011-1**4-567", "011-1234-567"}};
  for (const Row& r : rows) {
    EXPECT_EQ(ShowPhoneText(S(r.entry), true), S(r.masked)) << r.entry;
    EXPECT_EQ(ShowPhoneText(S(r.entry), false), S(r.plain)) << r.entry;
  }
}

TEST(PartySize, CountsStayWithin0To99AndTheThresholdCounts) {
  // Counters clamp to 0..99; PartyTotal sums the five counts, 0+2+1+0+0 = 3, and the seating
  // question shows only when enabled and the total reaches the threshold, so 0 of 0 shows it.
  EXPECT_EQ(CounterCountAfter(S("0"), false), S("0"));
  EXPECT_EQ(CounterCountAfter(S("99"), true), S("99"));
  EXPECT_EQ(CounterCountAfter(S("4"), true), S("5"));
  EXPECT_EQ(CounterCountAfter(S("4"), false), S("3"));
  EXPECT_EQ(PartyTotal({S("0"), S("2"), S("1"), S("0"), S("0")}), 3);
  EXPECT_FALSE(SeatingQuestionShown(true, 2, 3));
  EXPECT_TRUE(SeatingQuestionShown(true, 3, 3));
  EXPECT_TRUE(SeatingQuestionShown(true, 0, 0));
  EXPECT_FALSE(SeatingQuestionShown(false, 10, 3));
}

TEST(PartySize, PersonCountXml) {
  // Type 0 reports the first count, type 1 the second and third, type 2 the fourth and fifth; any
  // other type yields a null string.
  const PartyCounts counts{S("3"), S("2"), S("1"), S("4"), S("5")};
  EXPECT_EQ(PersonCountXml(0, counts), S("<persontype>0</persontype><totalcount>3</totalcount>"));
  EXPECT_EQ(PersonCountXml(1, counts), S("<persontype>1</persontype><sexmale>2</sexmale><sexfemale>1</sexfemale>"));
  EXPECT_EQ(PersonCountXml(2, counts), S("<persontype>2</persontype><big>4</big><small>5</small>"));
  EXPECT_EQ(PersonCountXml(5, counts), QString());
}

class Waiting : public test::KioskTest {};

TEST_F(Waiting, MinutesFromWords) {
  const std::pair<const char*, const char*> rows[] = {
      {"1시간 30분", "90"}, {"30분", "30"}, {"2일", "720"}, {"", "0"}, {"약간", "0"}, {"1시간", "60"}};
  // Hours and minutes combine, 1시간 30분 giving 90, and text without a recognized number gives "0".
  for (auto [time, minutes] : rows) EXPECT_EQ(WaitMinutesText(S(time)), S(minutes)) << time;
}

TEST(ServiceText, BreakTokens) {
  // The !줄바꿈! token becomes CRLF, while an existing CRLF is reduced to LF.
  EXPECT_EQ(ServiceLines(S("가!줄바꿈!나")), S("가\r\n나"));
  EXPECT_EQ(ServiceLines(S("가\r\n나")), S("가\n나"));
}

TEST(Hours, FromTags) {
  struct Row {
    const char *open, *close, *openM, *closeM, *openTime, *closeTime, *closeText;
  };
  // Single-digit parts are zero-padded; close hour 26 stays 26:30 but reads 익일 02:30, and empty
  // tags leave only the colon.
  const Row rows[] = {{"09", "21", "00", "30", "09:00", "21:30", "21:30"},
                      {"9", "00", "0", "00", "09:00", "24:00", "24:00"},
                      {"24", "26", "00", "30", "00:00", "26:30", "익일 02:30"},
                      {"", "", "", "", ":", ":", ":"}};
  for (const Row& r : rows) {
    const OpeningHours h = HoursFromTags(S(r.open), S(r.close), S(r.openM), S(r.closeM));
    EXPECT_EQ(h.m_OpenTime, S(r.openTime));
    EXPECT_EQ(h.m_CloseTime, S(r.closeTime));
    EXPECT_EQ(h.m_CloseTimeText, S(r.closeText));
  }
}

}  // namespace
}  // namespace kiosk
