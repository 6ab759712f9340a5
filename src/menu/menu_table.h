#pragma once
#include <QString>
#include <array>
#include <vector>

namespace kiosk {

// The menu catalogue: one row per menu record of the last menu reply, 43 text
// columns. Rows of skipped records ("분류없음") are at the end, every column empty.
using MenuRow = std::array<QString, 43>;

struct MenuTable {
  std::vector<MenuRow> rows;
  int RowCount() const { return int(rows.size()); }
  const QString& Cell(int row, int column) const { return rows.at(size_t(row)).at(size_t(column)); }
};

// Column numbers of the menu table.
namespace 메뉴열 {
inline constexpr int num = 0;
inline constexpr int title = 1;
inline constexpr int price = 2;
inline constexpr int category = 3;
inline constexpr int add1 = 9;  // add1..add5: columns 9..13
inline constexpr int infotext1 = 19;
inline constexpr int infotext2 = 20;
inline constexpr int printtext = 32;
}  // namespace 메뉴열

// The category list: 6 text columns per kept record.
using CategoryRow = std::array<QString, 6>;
struct CategoryTable {
  std::vector<CategoryRow> rows;
  int RowCount() const { return int(rows.size()); }
};

extern MenuTable m_MenuTable;
extern CategoryTable m_CategoryTable;

}  // namespace kiosk
