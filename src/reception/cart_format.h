#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kiosk {

// The guest's pre-order as one text: lines joined by three separators, a line's
// parts by two, a part's fields by one.
//
//   line        = item part { sep sep option part }
//   item part   = ItemName sep "1" sep Quantity sep UnitPrice sep Amount
//   option part = GroupTitle { sep ChoiceName sep ChoicePrice }
//
// The split is only unambiguous while no field is empty and none holds the
// separator: an empty group title would turn "sep sep" into "sep sep sep", a
// line boundary. So every field is written through JoinCartFields and read
// through CartFields, the one encoder and the one decoder of a field:
//   - a field that is empty or holds only blanks is stored with one blank
//     more (an empty title is stored as " "), and read back without it;
//   - a separator inside a field is stored as "◇", as the catalogue stores
//     every separator it receives.
// Every other field, numbers included, is stored exactly as it is.
inline constexpr char16_t kCartSep[] = u"◈";

// Splits as every reader must: lines first, then parts, then fields (splitting
// a whole cart at two separators first would cut the line boundaries apart).
// The empty text has no pieces at all. CartFields gives the fields as they
// were written.
QStringList CartLines(const QString& cart, const QString& sep = QString::fromUtf16(kCartSep));
QStringList CartParts(const QString& line, const QString& sep = QString::fromUtf16(kCartSep));
QStringList CartFields(const QString& part, const QString& sep = QString::fromUtf16(kCartSep));

QString JoinCartLines(const QStringList& lines, const QString& sep = QString::fromUtf16(kCartSep));
QString JoinCartParts(const QStringList& parts, const QString& sep = QString::fromUtf16(kCartSep));
QString JoinCartFields(const QStringList& fields, const QString& sep = QString::fromUtf16(kCartSep));

// One field as stored and as read back (see above).
QString EncodeCartField(const QString& field, const QString& sep = QString::fromUtf16(kCartSep));
QString DecodeCartField(const QString& stored);

// The cart with one more line at its end; an empty line adds nothing (it
// would read as a line of its own).
QString AppendCartLine(const QString& cart, const QString& line,
                       const QString& sep = QString::fromUtf16(kCartSep));

// Field numbers of an item part.
namespace 카트열 {
inline constexpr int ItemName = 0;
inline constexpr int ItemUnits = 1;
inline constexpr int Quantity = 2;
inline constexpr int UnitPrice = 3;
inline constexpr int Amount = 4;
}  // namespace 카트열

// One cart line in structured form, for the writers (item dialogs).
struct CartChoice {
  QString name;
  int64_t price = 0;
};
struct CartOptionGroup {
  QString title;
  std::vector<CartChoice> choices;
};
struct CartItem {
  QString name;
  int32_t quantity = 1;
  int64_t unitPrice = 0;  // menu price plus every chosen option's price
  std::vector<CartOptionGroup> groups;  // only groups with at least one choice
};

// The line's text: ItemUnits "1", Amount = Quantity x UnitPrice. Raises an
// overflow error when a price or the amount leaves the signed 32-bit range.
QString CartLineText(const CartItem& item, const QString& sep = QString::fromUtf16(kCartSep));

}  // namespace kiosk
