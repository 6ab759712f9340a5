#include "reception/order_list.h"

#include <limits>

#include "common/misc.h"
#include "reception/cart_format.h"

namespace kiosk {

QString GroupedNumber(int64_t value) {
  const bool negative = value < 0;
  // Through unsigned, so the most negative value has a magnitude too.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  QString digits = QString::number(magnitude);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return negative ? u'-' + digits : digits;
}

QString GroupedNumber(const QString& field) { return GroupedNumber(int64_t(ToLong(field))); }

namespace {

// The list's pen: a current position, a font size and a colour.
class Pen {
 public:
  Pen(OrderDrawing& out, const OrderTextMeasurer& m) : out_(out), m_(m) {}

  int x = 0, y = 0;
  int size = 0;
  uint32_t colour = 0;

  void Print(const QString& text, bool endLine) {
    out_.texts.push_back({x, y, text, size, colour});
    if (endLine) {
      x = 0;
      y += m_.LineHeight(size);
    } else {
      x += int(RoundHalfEven(m_.Width(text, size)));
    }
  }

  void Line(int x1, int y1, int x2, int y2, bool dotted) {
    out_.rules.push_back({x1, y1, x2, y2, colour, dotted});
    x = x2;
    y = y2;
  }

 private:
  OrderDrawing& out_;
  const OrderTextMeasurer& m_;
};

}  // namespace

OrderDrawing LayOutOrder(const OrderListInput& in) {
  OrderDrawing out;
  Pen pen(out, *in.measurer);
  const int w = in.listWidth;
  int number = 1;
  int64_t total = 0;

  const QStringList lines = CartLines(in.cart, in.sep);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringList parts = CartParts(lines[i], in.sep);
    for (qsizetype j = 0; j < parts.size(); ++j) {
      const QStringList f = CartFields(parts[j], in.sep);
      if (f.size() < 2) continue;
      if (j == 0) {
        if (i > 0) {
          pen.colour = kOrderRuleColour;
          pen.Line(10, pen.y + 10, w - 5, pen.y + 10, true);
        }
        pen.x = 10;
        pen.y += 10;
        pen.size = kOrderNameSize;
        pen.colour = kOrderItemColour;
        pen.Print(QString::number(number) + QStringLiteral(") ") + f[카트열::ItemName], false);

        // A line without a row, or without its numbers, ends the drawing.
        if (i >= in.rowCount || f.size() < 4) return out;
        const int top = pen.y;
        out.rows.push_back({int(i), top, f[카트열::Quantity], f[카트열::UnitPrice]});
        if (f.size() < 5) return out;
        total += ToLong(f[카트열::Amount]);
        if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
          return out;

        // Measured at the name's size, printed at the amount's: the amount
        // reaches about a quarter of its width past the right margin. Kept.
        const QString amount = GroupedNumber(f[카트열::Amount]) + QStringLiteral("원");
        const int measured = int(RoundHalfEven(in.measurer->Width(amount, pen.size)));
        pen.x = w - measured - 95;
        pen.y = top + in.rowHeight + 5;
        pen.size = kOrderAmountSize;
        if (!in.hidePrices) pen.Print(amount, true);
        ++number;
      } else {
        // The first group's title goes up beside the amount; without an
        // amount it stays below the row, clear of the name.
        if (j == 1 && !in.hidePrices) pen.y -= 50;
        pen.x = 20;
        pen.y += 5;
        pen.size = kOrderOptionSize;
        pen.colour = kOrderGroupColour;
        pen.Print(f[0], true);
        pen.colour = kOrderChoiceColour;
        if (in.hidePrices) continue;
        for (qsizetype k = 1; k < f.size(); k += 2) {
          if (k + 1 >= f.size()) return out;
          pen.x = 20;
          pen.Print(f[k] + QStringLiteral(" ( + ") + GroupedNumber(f[k + 1]) + QStringLiteral("원 )"), true);
        }
      }
    }
  }
  out.listHeight = pen.y + 20;
  out.total = GroupedNumber(total);
  out.complete = true;
  return out;
}

}  // namespace kiosk
