/*
 * Reads and writes the cart text. The separator is repeated three times between lines, twice
 * between parts and once between fields. Splitting goes lines first, because the shorter
 * separators are contained in the longer ones. Every field passes through EncodeCartField when
 * joined and DecodeCartField when split, so blank fields survive the round trip. CartLineText
 * builds one line from a structured item and checks every price and the amount against the signed
 * 32-bit range.
 */
#include "reception/cart_format.h"

#include <limits>

#include "common/errors.h"

namespace kiosk {
namespace {

QStringList SplitAt(const QString& text, const QString& separator) {
  // QString::split on an empty text gives one empty piece. Returning none keeps an empty cart from
  // reading as one empty line.
  if (text.isEmpty()) return {};
  return text.split(separator);
}

bool OnlyBlanks(const QString& text) {
  for (QChar c : text)
    if (c != u' ') return false;
  return true;
}

int64_t Checked32(int64_t value) {
  // Any value outside the int32 range is reported through Raise with the overflow number.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    Raise(eno::Overflow, QStringLiteral("Overflow"));
  return value;
}

}  // namespace

QStringList CartLines(const QString& cart, const QString& sep) { return SplitAt(cart, sep.repeated(3)); }
QStringList CartParts(const QString& line, const QString& sep) { return SplitAt(line, sep.repeated(2)); }
QStringList CartFields(const QString& part, const QString& sep) {
  QStringList fields = SplitAt(part, sep);
  for (QString& f : fields) f = DecodeCartField(f);
  return fields;
}

QString JoinCartLines(const QStringList& lines, const QString& sep) { return lines.join(sep.repeated(3)); }
QString JoinCartParts(const QStringList& parts, const QString& sep) { return parts.join(sep.repeated(2)); }
QString JoinCartFields(const QStringList& fields, const QString& sep) {
  QStringList stored;
  stored.reserve(fields.size());
  for (const QString& f : fields) stored << EncodeCartField(f, sep);
  return stored.join(sep);
}

QString EncodeCartField(const QString& field, const QString& sep) {
  // A field is never stored empty: "" becomes " " and "  " becomes "   ". The blank test comes
  // first, so such a field is never searched for the separator.
  if (OnlyBlanks(field)) return field + u' ';
  if (sep.isEmpty() || !field.contains(sep)) return field;
  QString stored = field;
  return stored.replace(sep, QStringLiteral("◇"));
}

QString DecodeCartField(const QString& stored) {
  // Only a stored field made of blanks loses one blank, so " " reads back as "". An empty stored
  // field stays empty.
  if (!stored.isEmpty() && OnlyBlanks(stored)) return stored.chopped(1);
  return stored;
}

QString AppendCartLine(const QString& cart, const QString& line, const QString& sep) {
  if (line.isEmpty()) return cart;
  // An empty cart takes the line as it is, with no leading line separator.
  return cart.isEmpty() ? line : cart + sep.repeated(3) + line;
}

QString CartLineText(const CartItem& item, const QString& sep) {
  const int64_t unit = Checked32(item.unitPrice);
  // The product is taken in 64 bits so that it can be checked: quantity 2 at 5000 gives amount
  // 10000.
  const int64_t amount = Checked32(int64_t(item.quantity) * unit);
  QStringList parts;
  parts << JoinCartFields({item.name, QStringLiteral("1"), QString::number(item.quantity), QString::number(unit),
                           QString::number(amount)},
                          sep);
  for (const CartOptionGroup& group : item.groups) {
    // An option part is the group title followed by one name, price pair for each choice.
    QStringList fields{group.title};
    for (const CartChoice& choice : group.choices)
      fields << choice.name << QString::number(Checked32(choice.price));
    parts << JoinCartFields(fields, sep);
  }
  return JoinCartParts(parts, sep);
}

}  // namespace kiosk
