#pragma once
#include <QString>
#include <array>
#include <vector>

namespace kiosk {

// The menu catalogue: one row per menu record of the last menu reply, 43 text
// columns. Rows of skipped records ("분류없음") are at the end, every column empty.
// No stored value holds "◈" (received ones become "◇"), so readers can split
// the option groups and build cart lines with it.
using MenuRow = std::array<QString, 43>;

struct MenuTable {
  std::vector<MenuRow> rows;
  int RowCount() const { return int(rows.size()); }
  const QString& Cell(int row, int column) const { return rows.at(size_t(row)).at(size_t(column)); }
};

// Column numbers of the menu table (reply tag names).
namespace 메뉴열 {
inline constexpr int num = 0;
inline constexpr int title = 1;
inline constexpr int price = 2;
inline constexpr int category = 3;
inline constexpr int type = 4;
inline constexpr int menumin = 5;
inline constexpr int discountt = 6;
inline constexpr int saving = 7;
inline constexpr int round = 8;
inline constexpr int add1 = 9;  // add1..add5: columns 9..13, each an OptionGroupRecord or empty
inline constexpr int add2 = 10;
inline constexpr int add3 = 11;
inline constexpr int add4 = 12;
inline constexpr int add5 = 13;
inline constexpr int maxYN = 14;
inline constexpr int maxCount = 15;
inline constexpr int soldoutYN = 16;  // also column 21
inline constexpr int SOregdate1 = 17;  // also column 26
inline constexpr int SOregdate2 = 18;  // also column 29
inline constexpr int infotext1 = 19;
inline constexpr int infotext2 = 20;
inline constexpr int soldoutYN_2 = 21;
inline constexpr int soldoutTO = 22;
inline constexpr int soldoutZZim = 23;
inline constexpr int soldoutWait = 24;
inline constexpr int soldoutDelivery = 25;
inline constexpr int SOregdate1_2 = 26;
inline constexpr int SOregdate1num = 27;
inline constexpr int SOregdate1num2 = 28;
inline constexpr int SOregdate2_2 = 29;
inline constexpr int SOregdate2num = 30;
inline constexpr int SOregdate2num2 = 31;
inline constexpr int printtext = 32;  // "printer;x;y": always exactly two ";"
inline constexpr int hallcheck = 33;
inline constexpr int TOMenuYN = 34;
inline constexpr int ZZimMenuYN = 35;
inline constexpr int WaitMenuYN = 36;
inline constexpr int DeliveryMenuYN = 37;
inline constexpr int taxcheck = 38;
inline constexpr int poscategorynumber = 39;
inline constexpr int positemnumber = 40;
inline constexpr int QRMenuYN = 41;
inline constexpr int soldoutQR = 42;
}  // namespace 메뉴열

// An OptionGroupRecord split at "◈": 0 nooption, 1 title, 2 mincount, then
// option names at 3, 5, 7, ... each followed by its price.
namespace 옵션필드 {
inline constexpr int nooption = 0;
inline constexpr int field = 1;
inline constexpr int mincount = 2;
inline constexpr int firstName = 3;
}  // namespace 옵션필드

// The category list: 6 text columns per kept record, no empty rows.
using CategoryRow = std::array<QString, 6>;
struct CategoryTable {
  std::vector<CategoryRow> rows;
  int RowCount() const { return int(rows.size()); }
};

namespace 분류열 {
inline constexpr int num = 0;
inline constexpr int category = 1;  // decoded
inline constexpr int discount = 2;
inline constexpr int saving = 3;
inline constexpr int YN = 4;
inline constexpr int fold = 5;  // "" when foldYN is exactly "Y", else "O"
}  // namespace 분류열

extern MenuTable m_MenuTable;
extern CategoryTable m_CategoryTable;

}  // namespace kiosk
