#include "reception/cart_format.h"

#include <limits>

#include "common/errors.h"

namespace kiosk {
namespace {

QStringList SplitAt(const QString& text, const QString& separator) {
  if (text.isEmpty()) return {};
  return text.split(separator);
}

int64_t Checked32(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    Raise(eno::Overflow, QStringLiteral("Overflow"));
  return value;
}

}  // namespace

QStringList CartLines(const QString& cart, const QString& sep) { return SplitAt(cart, sep.repeated(3)); }
QStringList CartParts(const QString& line, const QString& sep) { return SplitAt(line, sep.repeated(2)); }
QStringList CartFields(const QString& part, const QString& sep) { return SplitAt(part, sep); }

QString JoinCartLines(const QStringList& lines, const QString& sep) { return lines.join(sep.repeated(3)); }
QString JoinCartParts(const QStringList& parts, const QString& sep) { return parts.join(sep.repeated(2)); }
QString JoinCartFields(const QStringList& fields, const QString& sep) { return fields.join(sep); }

QString CartLineText(const CartItem& item, const QString& sep) {
  const int64_t unit = Checked32(item.unitPrice);
  const int64_t amount = Checked32(int64_t(item.quantity) * unit);
  QStringList parts;
  parts << JoinCartFields({item.name, QStringLiteral("1"), QString::number(item.quantity), QString::number(unit),
                           QString::number(amount)},
                          sep);
  for (const CartOptionGroup& group : item.groups) {
    QStringList fields{group.title};
    for (const CartChoice& choice : group.choices)
      fields << choice.name << QString::number(Checked32(choice.price));
    parts << JoinCartFields(fields, sep);
  }
  return JoinCartParts(parts, sep);
}

}  // namespace kiosk
