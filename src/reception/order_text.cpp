/*
 * Turns a cart text into the order markup of the registration request, and groups integer texts by
 * thousands for the option prices. XML_Order walks the cart lines, each line's parts and each
 * part's fields through the cart-format splitters. Any malformed part drops the whole text,
 * including lines already built.
 */
#include "reception/order_text.h"

namespace kiosk {
namespace {

const QString kCrLf = QStringLiteral("\r\n");


}  // namespace

QString GroupThousands(const QString& number) {
  bool ok = false;
  const qlonglong value = number.toLongLong(&ok);
  if (!ok) return number;
  // The magnitude is taken in unsigned arithmetic, so the lowest qlonglong, whose signed negation
  // would overflow, still yields its digits.
  const qulonglong magnitude = value < 0 ? 0ULL - qulonglong(value) : qulonglong(value);
  QString digits = QString::number(magnitude);
  // Commas go in from the right: "1234567" gets one at index 4, then at 1, giving "1,234,567"; a
  // text of three digits or fewer gets none.
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return value < 0 ? QStringLiteral("-") + digits : digits;
}

QString XML_Order(const QString& cart, const QString& sep) {
  QString out;
  for (const QString& line : CartLines(cart, sep)) {
    out += QStringLiteral("<menuliner>") + kCrLf;
    const QStringList parts = CartParts(line, sep);
    for (qsizetype p = 0; p < parts.size(); ++p) {
      const QStringList f = CartFields(parts[p], sep);
      if (p == 0) {
        if (f.size() < 5) return {};
        out += QStringLiteral("<mnuname>") + f[카트열::ItemName] + QStringLiteral(" ( x") + f[카트열::ItemUnits] +
               QStringLiteral(" )</mnuname>") + kCrLf;
        out += QStringLiteral("<mnucount>") + f[카트열::Quantity] + QStringLiteral("</mnucount>") + kCrLf;
        out += QStringLiteral("<mnuprice>") + f[카트열::Amount] + QStringLiteral("</mnuprice>") + kCrLf;
        continue;
      }
      out += QStringLiteral("<menubrr>") + kCrLf;
      if (f.isEmpty()) return {};  // an empty part has no title
      out += QStringLiteral("<field>") + f[0] + QStringLiteral("</field>") + kCrLf;
      // After the title, fields come in choice-price pairs: {title, A, 500, B, 1000} takes k = 1
      // and 3, while {title, A} fails at k = 1.
      for (qsizetype k = 1; k < f.size(); k += 2) {
        if (k + 1 >= f.size()) return {};  // the last choice lacks its price
        out += QStringLiteral("<submenu>") + f[k] + QStringLiteral("</submenu>") + kCrLf;
        out += QStringLiteral("<subprice>+") + GroupThousands(f[k + 1]) + QStringLiteral("원</subprice>") + kCrLf;
      }
      out += QStringLiteral("</menubrr>") + kCrLf;
    }
    out += QStringLiteral("</menuliner>") + kCrLf;
  }
  return out;
}

}  // namespace kiosk
