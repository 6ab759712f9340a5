/*
 * Checks XML_Order, which turns a cart into tag lines ending in CR LF. Each cart line becomes a
 * menuliner block with name, count and amount, and each option group becomes a menubrr block whose
 * choices get +n원 prices grouped by thousands. Markup characters are copied as they are, and a
 * cart with a malformed item or choice yields no text at all. GroupThousands is checked on its
 * own.
 */
#include <gtest/gtest.h>

#include "reception/order_text.h"

namespace kiosk {
namespace {

struct OrderCase {
  const char* what;
  const char16_t* cart;
  std::vector<const char16_t*> lines;  // each followed by CR LF
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }
};

class OrderTextTest : public testing::TestWithParam<OrderCase> {};

// Each expected line gets its CR LF, so an empty list expects an empty string.
TEST_P(OrderTextTest, BlockPerCartLine) {
  QString expected;
  for (const char16_t* l : GetParam().lines) expected += QString::fromUtf16(l) + QStringLiteral("\r\n");
  EXPECT_EQ(XML_Order(QString::fromUtf16(GetParam().cart)), expected);
}

// mnucount is the cart's quantity and mnuprice its amount, ungrouped; a title with no choices
// still gets its own menubrr block.
INSTANTIATE_TEST_SUITE_P(
    Table, OrderTextTest,
    testing::Values(
        OrderCase{"two lines, option group of two",
                  u"라면◈1◈2◈4500◈9000◈◈토핑◈치즈◈500◈계란◈1000◈◈◈김밥◈1◈1◈3000◈3000",
                  {u"<menuliner>", u"<mnuname>라면 ( x1 )</mnuname>", u"<mnucount>2</mnucount>",
                   u"<mnuprice>9000</mnuprice>", u"<menubrr>", u"<field>토핑</field>", u"<submenu>치즈</submenu>",
                   u"<subprice>+500원</subprice>", u"<submenu>계란</submenu>", u"<subprice>+1,000원</subprice>",
                   u"</menubrr>", u"</menuliner>", u"<menuliner>", u"<mnuname>김밥 ( x1 )</mnuname>",
                   u"<mnucount>1</mnucount>", u"<mnuprice>3000</mnuprice>", u"</menuliner>"}},
        OrderCase{"empty cart", u"", {}},
        OrderCase{"free option, grouped price, two groups, title-only group",
                  u"정식◈1◈1◈20000◈20000◈◈음료◈물◈0◈와인◈12500◈◈빵◈바게트◈1234567◈◈소스",
                  {u"<menuliner>", u"<mnuname>정식 ( x1 )</mnuname>", u"<mnucount>1</mnucount>",
                   u"<mnuprice>20000</mnuprice>", u"<menubrr>", u"<field>음료</field>", u"<submenu>물</submenu>",
                   u"<subprice>+0원</subprice>", u"<submenu>와인</submenu>", u"<subprice>+12,500원</subprice>",
                   u"</menubrr>", u"<menubrr>", u"<field>빵</field>", u"<submenu>바게트</submenu>",
                   u"<subprice>+1,234,567원</subprice>", u"</menubrr>", u"<menubrr>", u"<field>소스</field>", u"</menubrr>",
                   u"</menuliner>"}},
        OrderCase{"markup characters stand unchanged", u"A&B+<C>◈1◈3◈100◈300",
                  {u"<menuliner>", u"<mnuname>A&B+<C> ( x1 )</mnuname>", u"<mnucount>3</mnucount>",
                   u"<mnuprice>300</mnuprice>", u"</menuliner>"}},
        OrderCase{"item part of four fields", u"김밥◈1◈1◈3000", {}},
        OrderCase{"last option without its price", u"김밥◈1◈1◈3000◈3000◈◈맛◈매운맛◈0◈순한맛", {}}));

TEST(OrderText, ThousandsGrouping) {
  EXPECT_EQ(GroupThousands("0"), "0");
  EXPECT_EQ(GroupThousands("999"), "999");
  EXPECT_EQ(GroupThousands("1000"), "1,000");
  EXPECT_EQ(GroupThousands("1234567"), "1,234,567");
  EXPECT_EQ(GroupThousands("-1500"), "-1,500");
  // Text that is not a number comes back unchanged.
  EXPECT_EQ(GroupThousands("abc"), "abc");
}

}  // namespace
}  // namespace kiosk
