/*
 * Parses the catalogue reply into category names and nine-text display entries.
 * ParseDisplayCatalogue takes the text between the first <menubrr> and the last </menubrr> and
 * splits it at each <mainmenuname>. ReadEntry then reads each entry cut off at </submenuname>. The
 * output lists are replaced only after every entry has parsed. GroupCount looks each code up in
 * m_MenuTable, so that table must already be filled for the counts to be right.
 */
#include "menu/picker_catalogue.h"

#include "common/reply.h"
#include "common/state.h"
#include "menu/menu_table.h"

namespace kiosk {

namespace {

// Blanks only: line breaks and tabs stay part of the value.
QString TrimSpaces(const QString& s) {
  // Example: "  a b\n " becomes "a b\n", because the final blank is trimmed and the line feed
  // stays.
  qsizetype a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.mid(a, b - a);
}

// The text after the first opening up to the next closing (or the end).
bool Between(const QString& entry, const QString& open, const QString& close, qsizetype from, QString& value) {
  // On a missing opening it returns false and leaves value untouched; a missing closing takes the
  // rest of the entry.
  const qsizetype o = entry.indexOf(open, from);
  if (o < 0) return false;
  const qsizetype start = o + open.size();
  const qsizetype c = entry.indexOf(close, start);
  value = TrimSpaces(c < 0 ? entry.mid(start) : entry.mid(start, c - start));
  return true;
}

// Counts the non-empty add1..add5 columns of the first row whose num matches; "0" for an empty
// code or no match.
QString GroupCount(const QString& code) {
  if (code.isEmpty()) return QStringLiteral("0");
  for (const MenuRow& row : m_MenuTable.rows) {
    if (row[메뉴열::num] != code) continue;
    int n = 0;
    for (int c = 메뉴열::add1; c <= 메뉴열::add5; ++c)
      if (!row[size_t(c)].isEmpty()) ++n;
    return QString::number(n);
  }
  return QStringLiteral("0");
}

// Name between <submenuname> and " !!!!", price up to "@@@@", fields 1..5 between " !k!!!" and
// "@k@@@"; output follows 표시열's order, so fields 4 and 5 are swapped and 3 and 5 decoded.
bool ReadEntry(const QString& entry, const QString& category, QStringList& out) {
  static const QString kName = QStringLiteral("<submenuname>"), kPrice = QStringLiteral(" !!!!"),
                       kPriceEnd = QStringLiteral("@@@@");
  const qsizetype s = entry.indexOf(kName);
  if (s < 0) return false;
  const qsizetype nameStart = s + kName.size();
  // The name must end at a " !!!!" after it; the price itself is searched from the entry's start.
  const qsizetype p = entry.indexOf(kPrice, nameStart);
  if (p < 0) return false;
  QString price;
  if (!Between(entry, kPrice, kPriceEnd, 0, price)) return false;
  QString field[6];
  for (int k = 1; k <= 5; ++k) {
    if (!Between(entry, QStringLiteral(" !%1!!!").arg(k), QStringLiteral("@%1@@@").arg(k), 0, field[k])) return false;
  }
  out << category << QibDecodeAA(TrimSpaces(entry.mid(nameStart, p - nameStart))) << price << field[1] << field[2]
      << GroupCount(field[2]) << QibDecodeAA(field[3]) << QibDecodeAA(field[5]) << field[4];
  return true;
}

}  // namespace

// Integer division drops a partial entry at the end.
int DisplayEntryCount(const QStringList& table) { return int(table.size() / 표시열::Rows); }

// Any index outside the table yields an empty text instead of failing.
QString DisplayCell(const QStringList& table, int entry, int row) {
  const qsizetype i = qsizetype(entry) * 표시열::Rows + row;
  return i >= 0 && i < table.size() ? table[i] : QString();
}

bool ParseDisplayCatalogue(const QString& reply, QStringList& categories, QStringList& entries) {
  static const QString kOpen = QStringLiteral("<menubrr>"), kClose = QStringLiteral("</menubrr>"),
                       kCategory = QStringLiteral("<mainmenuname>"), kCategoryEnd = QStringLiteral("</mainmenuname>"),
                       kEntryEnd = QStringLiteral("</submenuname>");
  const qsizetype a = reply.indexOf(kOpen);
  const qsizetype b = reply.lastIndexOf(kClose);
  // No catalogue block: true, with both lists left as they were.
  if (a < 0 || b < 0) return true;
  const qsizetype start = a + kOpen.size();
  if (b <= start) return true;
  const QString block = reply.mid(start, b - start);
  const qsizetype m = block.indexOf(kCategory);
  if (m < 0) return true;

  QStringList newCategories, newEntries;
  // Text before the first category tag is dropped; each segment starts with a category name.
  const QStringList segments = block.mid(m + kCategory.size()).split(kCategory);
  for (const QString& seg : segments) {
    const qsizetype nameEnd = seg.indexOf(kCategoryEnd);
    const QString name = QibDecodeAA(TrimSpaces(nameEnd < 0 ? seg : seg.left(nameEnd)));
    newCategories << name;
    // A category whose closing tag is missing is still listed, with no entries.
    if (nameEnd < 0) continue;
    QStringList parts = seg.mid(nameEnd + kCategoryEnd.size()).split(kEntryEnd);
    // With no </submenuname> at all there is one part, and removing it leaves no entries.
    parts.removeLast();  // what follows the last entry
    for (const QString& entry : parts)
      if (!ReadEntry(entry, name, newEntries)) return false;
  }
  // Outputs change only here, after every entry has parsed.
  categories = std::move(newCategories);
  entries = std::move(newEntries);
  return true;
}

bool Parsing(const QString& reply) { return ParseDisplayCatalogue(reply, G.m_Categories, G.m_DisplayMenus); }

}  // namespace kiosk
