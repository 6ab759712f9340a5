#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "menu/menu_table.h"
#include "menu/picker_logic.h"  // AppendCartLine, MenuPictureName, the countdown

namespace kiosk {

// --- The item dialogs' timing -----------------------------------------------

inline constexpr int kItemDialogSeconds = 30;
inline constexpr int32_t kItemDialogDeadlineMs = 30000;
inline constexpr int kCountdownTickMs = 500;
inline constexpr int kAutoRepeatTickMs = 50;
// Ticks of a held quantity button before it starts repeating.
inline constexpr int kAutoRepeatDelayTicks = 5;
inline constexpr int kMaxQuantity = 99;

// Deadlines, the remaining time and the countdown label's text are the
// picker's (DeadlineAfter, Remaining, CountdownText in picker_logic.h):
// modulo 2^32, so a tick count that wraps while a dialog is open still
// counts down and ends.

// The quantity after a step (k 0 minus, 1 plus): unchanged outside
// minimum..99.
int32_t ItemQuantityStep(int32_t current, int32_t minimum, int k);

// A held quantity button: pressed, then one tick every 50 ms.
class AutoRepeat {
 public:
  void Press(int16_t index) {
    m_PressedIndex = index;
    m_RepeatTicks = 0;
  }
  // True when this tick makes a quantity step (from the sixth tick on).
  bool Tick() {
    const bool step = m_RepeatTicks >= kAutoRepeatDelayTicks;
    if (m_RepeatTicks < INT32_MAX) ++m_RepeatTicks;
    return step;
  }
  int16_t m_PressedIndex = 0;
  int32_t m_RepeatTicks = 0;
};

// --- Option groups ----------------------------------------------------------

inline constexpr int kOptionColumns = 5;

struct OptionChoice {
  QString name;
  QString price;  // as stored
};

// One option group as a column lays it out.
struct OptionGroup {
  QString title;     // bare group title
  QString minText;   // minimum text as stored
  bool oneOf = false;  // radio rows: the minimum text is exactly "1"
  std::vector<OptionChoice> choices;
};

// A group record (nooption ◈ title ◈ mincount ◈ name ◈ price ...); nothing
// for an empty record or one with fewer than five fields. A trailing name
// without its price gets an empty price.
std::optional<OptionGroup> ParseOptionGroup(const QString& record);

// Columns 9 to 13 of the row, the non-empty ones first in column order.
std::array<QString, kOptionColumns> PackedGroups(const MenuRow& row);
int NonEmptyCount(const std::array<QString, kOptionColumns>& groups);

// "g+1) title", with " (최소: n개 선택)" when the minimum reads as 2 or more.
QString ColumnTitle(int g, const OptionGroup& group);

// A choice's price tag "(+1,000)" ("(+-500)" for a discount).
QString PriceTagText(const QString& price);

// "#,##0" of a price text read with ToLong.
QString PriceText(const QString& price);

// A laid-out column's state as the recomputation reads it.
struct ColumnRow {
  QString text;       // the choice name
  int32_t price = 0;  // the stored price the tag shows, read with ToLong
  bool on = false;    // selected (radio) or checked
};
struct ColumnState {
  QString title;    // bare group title
  QString minText;  // minimum text as stored
  bool oneOf = false;
  std::vector<ColumnRow> rows;
};

struct ItemLine {
  QString line;       // the cart line
  int64_t amount = 0;
  bool minOK = true;  // every check column's minimum is met
};

// The item's cart line: the base price text read with ToLong plus the prices
// of the chosen rows (a one-of column: its first selected row; a check
// column: every checked row), times the quantity text. Raises an overflow error when the unit
// price or the amount leaves the signed 32-bit range.
ItemLine BuildItemLine(const QString& name, const QString& basePriceText, const QString& quantityText,
                       const std::vector<ColumnState>& columns);

// Whole numbers as the dialogs display them.
QString Grouped(int64_t value);

}  // namespace kiosk
