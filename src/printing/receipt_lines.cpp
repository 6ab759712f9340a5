/*
 * Builds the text pieces that the printed receipts share: printer codes taken from the shared
 * state, rules, the item column header, the party-size line, and the item and option entries of a
 * cart. Entries are wrapped to the paper width. Each printed line is enclosed in its own size code
 * and a return to normal size, so a size change never runs past a line end. CartSegments reads the
 * cart through the cart_format splitters in the order lines, then parts, then fields. It turns
 * each item part into an item entry and each option part into option entries, and records a
 * malformed item part as a fault for the caller to raise.
 */
#include "printing/receipt_lines.h"

#include "common/errors.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/width.h"
#include "reception/cart_format.h"

namespace kiosk {

PrinterCodes PrinterCodes::FromShared() {
  return {G.m_EscInit, G.m_EscBig, G.m_EscTall, G.m_EscNormal, G.m_EscCut};
}

QString CrLf() { return QStringLiteral("\r\n"); }

QString Rule(QChar c) { return QString(kReceiptColumns, c) + CrLf(); }

QString ItemColumnHeader() {
  return QString(15, u' ') + QStringLiteral("상") + QString(3, u' ') + QStringLiteral("품") + QString(16, u' ') +
         QStringLiteral("수량");
}

QString PartyText(const ReceptionCaptions& w) {
  if (!w.m_AskPartySize) return {};
  // A counter counts only when its caption reads as a number above zero. The counts are the CMD3
  // captions at 2, 5, 8, 11 and 14.
  const auto counts = [&](int n) { return ToLong(w.CMD3[size_t(n)]) > 0; };
  // Two counters: the first alone, or the second alone, or both with ", ".
  const auto pair = [&](int first, const QString& firstWord, int second, const QString& secondWord) {
    QString t;
    if (counts(first)) t = firstWord + w.CMD3[size_t(first)] + QStringLiteral("명");
    // Example: index 5 reads "0" and index 8 reads "2". The first word is skipped and t stays
    // empty, so no ", " is put before the second word.
    if (counts(second)) {
      t += (t.isEmpty() ? QString() : QStringLiteral(", ")) + secondWord + w.CMD3[size_t(second)] +
           QStringLiteral("명");
    }
    return t;
  };
  switch (w.m_PersonTypes) {
    // Type 0 prints the single total at index 2 as it stands, without the above-zero test that the
    // pairs use.
    case 0: return QStringLiteral("총인원: ") + w.CMD3[2] + QStringLiteral("명");
    case 1: return pair(5, QStringLiteral("남자 "), 8, QStringLiteral("여자 "));
    case 2: return pair(11, QStringLiteral("성인 "), 14, QStringLiteral("아동 "));
    default: return {};
  }
}

QString SeatingMark(const ReceptionCaptions& w) { return w.opt합셕0 ? QString() : QStringLiteral(" 합X"); }

// Big entries wrap the name at 18 columns and pad the quantity into 3, which gives the 21
// double-size columns. Normal entries use 38 and 4, which gives the 42 normal columns.
QString ItemSegment(const QString& name, const QString& quantity, bool big, const PrinterCodes& esc) {
  const QString& size = big ? esc.big : esc.tall;
  QString t = big ? WrapToWidth(name, 18, 18) + PadLeftToWidth(quantity, 3)
                  : WrapToWidth(name, 38, 38) + PadLeftToWidth(quantity, 4);
  // Each line break inside the wrapped name gets a return to normal size before it and the size
  // code again after it, so every printed line opens and closes its own size.
  t.replace(CrLf(), esc.normal + CrLf() + size);
  return size + t + esc.normal + CrLf();
}

QString OptionSegment(const QString& choice, bool big, const PrinterCodes& esc) {
  const QString mark = QStringLiteral("▷");
  const QString indent = QStringLiteral("  ") + mark;
  // The first line starts with the bare mark in big size and with the indented mark in normal
  // size. Continuation lines always get the indented mark, in the entry's size.
  if (big) {
    QString t = WrapToWidth(choice, 16, 16);
    t.replace(CrLf(), esc.normal + CrLf() + esc.big + indent);
    return esc.big + mark + t + esc.normal + CrLf();
  }
  QString t = WrapToWidth(choice, 36, 36);
  t.replace(CrLf(), esc.normal + CrLf() + esc.tall + indent);
  return esc.tall + indent + t + esc.normal + CrLf();
}

BuildFault MissingField(int erl) { return {erl, eno::Subscript, QStringLiteral("Subscript out of range")}; }

QString CartSegments(const QString& cart, const QString& sep, bool big, const PrinterCodes& esc, int erl,
                     std::vector<BuildFault>& faults) {
  QString out;
  for (const QString& line : CartLines(cart, sep)) {
    const QStringList parts = CartParts(line, sep);
    for (qsizetype p = 0; p < parts.size(); ++p) {
      const QStringList f = CartFields(parts[p], sep);
      // CartFields has already decoded the fields, so a stored blank field reads back empty here
      // but still counts toward the size.
      if (f.size() < 2) continue;
      if (p == 0) {
        // An item part with two fields but no Quantity adds one fault and is still printed,
        // because f.value gives an empty quantity.
        if (f.size() <= 카트열::Quantity) faults.push_back(MissingField(erl));
        out += ItemSegment(f[카트열::ItemName], f.value(카트열::Quantity), big, esc);
        continue;
      }
      // An option part holds the group title at 0 and name, price pairs after it, so the odd
      // indices are the choice names. Example: "Size◈Large◈500" prints one entry, Large.
      for (qsizetype k = 1; k < f.size(); k += 2) out += OptionSegment(f[k], big, esc);
    }
  }
  return out;
}

}  // namespace kiosk
