#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace kiosk {

// How big a text is in the list's font at a size in points (pixels out).
class OrderTextMeasurer {
 public:
  virtual ~OrderTextMeasurer() = default;
  virtual double Width(const QString& text, int pointSize) const = 0;
  virtual int LineHeight(int pointSize) const = 0;
};

// Colours as 0xRRGGBB.
inline constexpr uint32_t kOrderRuleColour = 0xC0C0FF;
inline constexpr uint32_t kOrderItemColour = 0x000000;
inline constexpr uint32_t kOrderGroupColour = 0xE6934B;
inline constexpr uint32_t kOrderChoiceColour = 0x5E5E9D;

inline constexpr int kOrderNameSize = 16;
inline constexpr int kOrderAmountSize = 20;
inline constexpr int kOrderOptionSize = 13;

// The list holds a row for every line of the largest cart a picker hands back.
inline constexpr int kOrderRowCount = 25;

struct OrderText {
  int x = 0, y = 0;  // top-left corner
  QString text;
  int pointSize = 0;
  uint32_t colour = 0;
};

struct OrderRule {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t colour = 0;
  bool dotted = false;
};

// A quantity row shown beside its line: row index = line index.
struct OrderRowBinding {
  int row = 0;
  int top = 0;
  QString quantity;   // caption
  QString unitPrice;  // tag
};

// What the list shows after drawing a cart. An incomplete drawing keeps what
// was laid out before the failing step; the list's height and the total are
// then left as they were by the caller.
struct OrderDrawing {
  std::vector<OrderText> texts;
  std::vector<OrderRule> rules;
  std::vector<OrderRowBinding> rows;
  bool complete = false;
  int listHeight = 0;
  QString total;
};

struct OrderListInput {
  QString cart;
  QString sep;  // the cart separator character
  bool hidePrices = false;
  int listWidth = 0;
  int rowHeight = 0;
  int rowCount = kOrderRowCount;
  const OrderTextMeasurer* measurer = nullptr;
};

// Lays the cart out as the order list draws it.
OrderDrawing LayOutOrder(const OrderListInput& in);

// "#,##0": decimal digits grouped by ",", at least one digit.
QString GroupedNumber(int64_t value);
// A number field of the cart in that form.
QString GroupedNumber(const QString& field);

}  // namespace kiosk
