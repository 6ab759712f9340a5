/*
 * Drives one catalogue record with unusual but legal data through every stage that reads a cart
 * line, once for each case from Cases(). The record is parsed into the menu table. The real item
 * dialog is opened from the picker, with a timer acting as the guest, and the picker hands the
 * cart back through G. The cart is then rewritten, laid out, turned into order text and printed to
 * two slots. Rec, OneOf, Any and Opt build the input, MenuBlock and PrintedLines build what each
 * stage must return, and the fixture fills and empties the shared state in G around each case.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/state.h"
#include "menu/item_dialogs.h"
#include "menu/menu_loader.h"
#include "menu/menu_picker_window.h"
#include "menu/menu_table.h"
#include "printing/order_sheet.h"
#include "printing/print_slots.h"
#include "printing/receipt_bytes.h"
#include "printing/receipt_lines.h"
#include "printing/reception_ticket.h"
#include "reception/cart_ops.h"
#include "reception/order_list.h"
#include "reception/order_text.h"
#include "support/window_test.h"

// A cart line on its whole road: the catalogue as the service sends it, the
// item dialog's line, the picker's cart list and quantity buttons, the
// hand-back, the main window's cart edit and list, the order text, the
// reception ticket and the kitchen sheet. Unusual but legal catalogue data
// must read back everywhere as the dialog wrote it.

namespace kiosk {
namespace {

// One chosen option as the order text lists it under its group.
struct Choice {
  QString name;
  QString price;  // as the order text's "+" price shows it
};
// One option group with the choices that must come back, in order; a blank or empty catalogue
// title reads back as an empty title.
struct Group {
  QString title;
  std::vector<Choice> choices;
};

// One case: the record as sent and the guest's taps, then the name, unit price and chosen groups
// expected back.
struct OddCatalogue {
  const char* label;
  QString title;  // the record's title tag, as sent
  QString price;
  QString add1;   // the record's first option group, as sent
  std::vector<std::pair<int, int>> priceTaps;  // (column, row) touched in the dialog
  // Units the guest ends with; the dialog opens at 1, so the guest presses plus quantity - 1
  // times.
  int quantity;
  // What every reader must get back.
  QString name;
  int64_t unitPrice;
  std::vector<Group> groups;
};

// Builds a group with mincount 1; the expected groups show its first choice is chosen at opening
// with no tap, e.g. only 라지 of 라지 and 미디엄.
QString OneOf(const QString& title, const QString& choices) {
  return QStringLiteral("<yn>Y</yn><nooption>N</nooption><field>") + title +
         QStringLiteral("</field><mincount>1</mincount>") + choices;
}
// Builds a group with mincount 0, where nothing is chosen until tapped, so its case lists
// priceTaps.
QString Any(const QString& title, const QString& choices) {
  return QStringLiteral("<yn>Y</yn><nooption>N</nooption><field>") + title +
         QStringLiteral("</field><mincount>0</mincount>") + choices;
}
// One choice tag pair; the price goes in as sent, without grouping commas.
QString Opt(const QString& name, const QString& price) {
  return QStringLiteral("<subtitle>") + name + QStringLiteral("</subtitle><subprice>") + price +
         QStringLiteral("</subprice>");
}

// Unit prices add the chosen options to the item price: 10000 + 2000 = 12000, 4000 + 500 = 4500,
// 4000 + 300 + 200 = 4500, 8000 - 500 = 7500. Names holding ◈ read back with ◇, since ◈ separates
// cart fields. The last case totals 99 × 21691723 = 2147480577, just under the 32-bit limit of
// 2147483647.
const std::vector<OddCatalogue>& Cases() {
  // Static, so ValuesIn and the name generator read one vector that lives for the whole run.
  static const std::vector<OddCatalogue> cases = {
      {"empty group title", "피자", "10000", OneOf("", Opt("라지", "0") + Opt("미디엄", "0")), {}, 1,
       "피자", 10000, {{"", {{"라지", "0"}}}}},
      {"blank group title", "피자", "10000", OneOf("   ", Opt("라지", "2000")), {}, 2,
       "피자", 12000, {{"", {{"라지", "2,000"}}}}},
      {"empty choice name", "라면", "4000", OneOf("맵기", Opt("", "500") + Opt("매운맛", "0")), {}, 1,
       "라면", 4500, {{"맵기", {{"", "500"}}}}},
      {"choice name of one blank", "라면", "4000", Any("토핑", Opt(" ", "300") + Opt("", "200")), {{0, 0}, {0, 1}},
       3, "라면", 4500, {{"토핑", {{" ", "300"}, {"", "200"}}}}},
      {"empty item name", "", "3000", OneOf("크기", Opt("보통", "0")), {}, 1, "", 3000, {{"크기", {{"보통", "0"}}}}},
      {"names that held the separator", "반◈반", "9000", OneOf("맛◈선택", Opt("매운◈맛", "1000")), {}, 1,
       "반◇반", 10000, {{"맛◇선택", {{"매운◇맛", "1,000"}}}}},
      {"negative option price", "세트", "8000", OneOf("할인", Opt("쿠폰", "-500") + Opt("없음", "0")), {}, 2,
       "세트", 7500, {{"할인", {{"쿠폰", "-500"}}}}},
      {"largest quantity", "코스", "21691723", "", {}, 99, "코스", 21691723, {}},
  };
  return cases;
}

// One catalogue record line ending in CRLF, in category 식사 with printtext 주방, the name SetUp gives
// print slot 1, so the item prints on the kitchen sheet.
QString Rec(const QString& num, const QString& title, const QString& price, const QString& add1) {
  return QStringLiteral("<menubrr>num[") + num + QStringLiteral("]num title[") + title + QStringLiteral("]title price[") +
         price + QStringLiteral("]price category[식사]category printtext[주방;;]printtext add1[") + add1 +
         QStringLiteral("]add1</menubrr>\r\n");
}

// Order text expected for one cart line: the name with " ( x1 )", the line's count and total
// amount, then one menubrr per group with each choice's "+" price and 원. For "blank group title"
// the count is 2 and the amount 24000.
QString MenuBlock(const QString& name, int quantity, int64_t amount, const std::vector<Group>& groups) {
  const QString crlf = QStringLiteral("\r\n");
  QString t = QStringLiteral("<menuliner>") + crlf + QStringLiteral("<mnuname>") + name + QStringLiteral(" ( x1 )</mnuname>") +
              crlf + QStringLiteral("<mnucount>%1</mnucount>").arg(quantity) + crlf +
              QStringLiteral("<mnuprice>%1</mnuprice>").arg(amount) + crlf;
  for (const Group& g : groups) {
    t += QStringLiteral("<menubrr>") + crlf + QStringLiteral("<field>") + g.title + QStringLiteral("</field>") + crlf;
    for (const Choice& c : g.choices)
      t += QStringLiteral("<submenu>") + c.name + QStringLiteral("</submenu>") + crlf + QStringLiteral("<subprice>+") +
           c.price + QStringLiteral("원</subprice>") + crlf;
    t += QStringLiteral("</menubrr>") + crlf;
  }
  return t + QStringLiteral("</menuliner>") + crlf;
}

// The item and option lines both receipts print for one cart line.
QByteArray PrintedLines(const QString& name, int quantity, const std::vector<Group>& groups, const PrinterCodes& esc) {
  // Uses the same segment functions as the receipts, converted with ToAnsi so the result compares
  // with the slot bytes byte for byte.
  QString t = ItemSegment(name, QString::number(quantity), false, esc);
  for (const Group& g : groups)
    for (const Choice& c : g.choices) t += OptionSegment(c.name, false, esc);
  return ToAnsi(t);
}

// Widths depend on nothing but the text: characters × point size × 0.5, e.g. 4 characters at 20 pt
// give 40, so the order list lays out the same on any machine.
class FixedMeasurer : public OrderTextMeasurer {
 public:
  double Width(const QString& text, int pointSize) const override { return text.size() * pointSize * 0.5; }
  int LineHeight(int pointSize) const override { return pointSize + 10; }
};

class CartRoundTrip : public test::WindowTest, public testing::WithParamInterface<OddCatalogue> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Lets the picker's tile open the real item dialogs.
    InstallItemDialogs();
    // The receipts are built from G's codes and the expected lines from test::EscPosCodes(), so
    // both must hold the same set.
    const PrinterCodes esc = test::EscPosCodes();
    G.m_EscInit = esc.init;
    G.m_EscBig = esc.big;
    G.m_EscTall = esc.tall;
    G.m_EscNormal = esc.normal;
    G.m_EscCut = esc.cut;
    G.m_BigItems = false;
    // Slot 0 takes the reception ticket and slot 1 the kitchen sheet.
    G.m_PrintSlotName = {QStringLiteral("카운터"), QStringLiteral("주방"), QString(), QString()};
  }
  void TearDown() override {
    // The opener, menu table and category lists are shared state; emptying them keeps the next
    // case from seeing this one's menu.
    SetItemDialogOpener(nullptr);
    m_MenuTable = {};
    G.m_Categories.clear();
    G.m_DisplayMenus.clear();
    WindowTest::TearDown();
  }
};

// Test names come from the labels with spaces turned to underscores, since gtest names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OddCatalogues, CartRoundTrip, testing::ValuesIn(Cases()), [](const auto& info) {
  QString n = QString::fromUtf8(info.param.label);
  n.replace(u' ', u'_');
  return n.toStdString();
});

TEST_P(CartRoundTrip, EveryReaderGetsTheLineBackAsTheDialogWroteIt) {
  const OddCatalogue& c = GetParam();
  // An empty add1 means no option groups; the flag in the display row then picks the plain dialog
  // rather than the option dialog.
  const bool withOptions = !c.add1.isEmpty();
  // An ordinary line M1 sits beside the odd record M2, so the odd line must also survive being
  // second in the cart.
  m_MenuTable = ParseMenuReply(Rec(QStringLiteral("M1"), QStringLiteral("김밥"), QStringLiteral("3000"), QString()) +
                               Rec(QStringLiteral("M2"), c.title, c.price, c.add1));
  ASSERT_EQ(m_MenuTable.RowCount(), 2);
  G.m_Categories = {QStringLiteral("식사")};
  G.m_DisplayMenus = {QStringLiteral("식사"), QStringLiteral("odd"), c.price, QString(), QStringLiteral("M2"),
                      withOptions ? QStringLiteral("1") : QStringLiteral("0"), QString(), QString(), QString()};

  // The picker, holding one ordinary line already.
  MenuSelectWindow picker(false);
  // Cart fields are name, 1, quantity, unit price and amount.
  picker.m_SELECTED = QStringLiteral("김밥◈1◈1◈3000◈3000");
  picker.show();
  picker.m_Category = G.m_Categories[0];
  picker.Show_MainMenu(picker.m_Category, 0);
  picker.m_MenuPage = 0;
  picker.Show_Menu(picker.m_Category, 0);
  picker.Draw_Order();

  // The tile opens the real dialog; the guest chooses, sets the quantity and adds.
  bool added = false;
  // picMenu_Click returns only once the dialog closes, so the guest acts from this timer inside
  // that wait, polling every 5 ms until a visible item dialog exists.
  QTimer guest;
  guest.setInterval(5);
  QObject::connect(&guest, &QTimer::timeout, &picker, [&] {
    ItemDialogBase* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<ItemDialogBase*>(w); d && d->isVisible()) dialog = d;
    if (dialog == nullptr) return;  // not shown yet
    guest.stop();
    // Fills the dialog as its activation would, before any tap.
    dialog->Form_Activate();
    if (auto* options = dynamic_cast<OptionItemDialog*>(dialog))
      for (const auto& [g, i] : c.priceTaps) options->AddMenu_Price_Click(g, i);
    for (int q = 1; q < c.quantity; ++q) dialog->SetNum_Add_Click(1);
    // Command 3 adds the line to the picker's cart and closes the dialog.
    dialog->CmdLabel_Click(3);
    added = true;
  });
  guest.start();
  picker.picMenu_Click(0);
  // Stays false if picMenu_Click returned without the timer ever finding the dialog.
  ASSERT_TRUE(added);

  // The picker's list and its quantity buttons (a step down and back up).
  EXPECT_EQ(picker.주문수->caption(), QStringLiteral("2"));
  const int64_t amount = c.unitPrice * c.quantity;
  // E.g. "blank group title": 3000 + 12000 × 2 = 27,000.
  EXPECT_EQ(picker.주문금액->caption(), GroupedNumber(3000 + amount));
  EXPECT_EQ(picker.SetNum_Frame[1]->SetMenuName->caption(), c.name);
  // Quantities stay within 1 and 99. At 1 a step down would be held at the floor, so up goes first
  // there. At 99 an early step up would be held at the ceiling, so down goes first.
  if (c.quantity > 1) {
    picker.SetNum_Sub_Click(1);
    picker.SetNum_Add_Click(1);
  } else {
    picker.SetNum_Add_Click(1);
    picker.SetNum_Sub_Click(1);
  }
  EXPECT_EQ(picker.SetNum_Frame[1]->SetNum->caption(), QString::number(c.quantity));
  // Command 7 hands the cart back through G.m_OrderSelected and G.m_OrderCart.
  picker.CmdLabel_Click(7);
  ASSERT_TRUE(G.m_OrderSelected);
  const QString cart = G.m_OrderCart;

  // The main window's quantity rewrite gives the same cart again; its list
  // draws both lines with their total.
  const std::optional<QString> rewritten =
      RewriteCartLine(cart, 1, QString::number(c.quantity), QString::number(c.unitPrice), G.m_CartSep);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(*rewritten, cart);
  const FixedMeasurer measurer;
  OrderListInput list;
  list.cart = cart;
  list.sep = G.m_CartSep;
  list.listWidth = 494;
  list.rowHeight = 40;
  list.measurer = &measurer;
  // One row per cart line, with the same total the picker showed.
  const OrderDrawing drawn = LayOutOrder(list);
  EXPECT_TRUE(drawn.complete);
  EXPECT_EQ(drawn.rows.size(), 2u);
  EXPECT_EQ(drawn.total, GroupedNumber(3000 + amount));

  // The registration's order text.
  EXPECT_EQ(XML_Order(cart, G.m_CartSep),
            MenuBlock(QStringLiteral("김밥"), 1, 3000, {}) + MenuBlock(c.name, c.quantity, amount, c.groups));

  // The ticket (slot 0) and the kitchen sheet (slot 1, the menu's printer).
  ReceptionCaptions window;
  window.lblPhone0 = QStringLiteral("010-1234-5678");
  // Clears earlier print data so the slot bytes below hold only this order.
  출력데이터_초기화();
  EXPECT_TRUE(접수증_만들기(window));
  EXPECT_TRUE(주문서_만들기(window));
  const PrinterCodes esc = test::EscPosCodes();
  const QByteArray lines = PrintedLines(QStringLiteral("김밥"), 1, {}, esc) + PrintedLines(c.name, c.quantity, c.groups, esc);
  const QByteArray ticket = ToAnsi(G.m_PrintSlotData[0]);
  const QByteArray sheet = ToAnsi(G.m_PrintSlotData[1]);
  // Each receipt must hold the item block whole and in order: column header, dash rule, both
  // lines' item and option segments, then the = rule. A failure prints the bytes in hex.
  EXPECT_TRUE(ticket.contains(ToAnsi(ItemColumnHeader() + CrLf() + Rule(u'-')) + lines + ToAnsi(Rule(u'='))))
      << ticket.toHex(' ').toStdString();
  EXPECT_TRUE(sheet.contains(ToAnsi(ItemColumnHeader() + CrLf() + Rule(u'-')) + lines + ToAnsi(Rule(u'='))))
      << sheet.toHex(' ').toStdString();
}

}  // namespace
}  // namespace kiosk
