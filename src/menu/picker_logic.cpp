/*
 * Works out what the picker shows, outside any widget: tile prices, which tabs and tiles a page
 * holds, where the cart list scrolls, the countdown on the wrapping tick counter, the rows drawn
 * from the cart text and a picture's file name. TilePageFor also writes the moved page number back
 * into its caller's variable.
 */
#include "menu/picker_logic.h"

#include <algorithm>
#include <limits>

#include "common/misc.h"
#include "menu/picker_catalogue.h"
#include "reception/cart_format.h"

namespace kiosk {

QString TilePriceText(const QString& price) {
  const QString t = price.trimmed();
  // Blank or non-numeric text keeps its original, untrimmed form; "1200" becomes
  // GroupedNumber(1200) followed by "원".
  if (t.isEmpty() || !IsNumericOrEmpty(t)) return price + QStringLiteral("원");
  return GroupedNumber(ToLong(t)) + QStringLiteral("원");
}

TabPage TabPageFor(const QStringList& categories, const QString& category, int direction) {
  TabPage page;
  const int k = int(categories.size());
  if (k == 0) return page;
  page.current = int(categories.indexOf(category));
  // Start of the page that holds the category; an unknown category counts as the first page. With
  // 12 categories the starts are 0, 5 and 10.
  int s = page.current < 0 ? 0 : (page.current / kTabsPerPage) * kTabsPerPage;
  if (direction < 0) {
    // With 12 categories, going back from 0 wraps to (11 / 5) * 5 = 10, and going forward from 10
    // wraps to 0 because 15 > 11.
    s = s > 0 ? s - kTabsPerPage : ((k - 1) / kTabsPerPage) * kTabsPerPage;
  } else if (direction > 0) {
    s = s + kTabsPerPage > k - 1 ? 0 : s + kTabsPerPage;
  }
  page.first = s;
  page.last = std::min(s + kTabsPerPage - 1, k - 1);
  return page;
}

TilePage TilePageFor(const QStringList& table, const QString& category, int32_t& page, int direction,
                     int tilesPerPage) {
  TilePage t;
  const int count = DisplayEntryCount(table);
  int f = -1;
  for (int e = 0; e < count; ++e)
    if (DisplayCell(table, e, 표시열::EntryCategory) == category) {
      f = e;
      break;
    }
  if (f < 0) return t;
  int n = 0;
  while (f + n < count && DisplayCell(table, f + n, 표시열::EntryCategory) == category) ++n;
  t.found = true;
  // Example: 23 entries at 20 per page give (22 / 20) + 1 = 2 pages.
  t.pages = (n - 1) / tilesPerPage + 1;
  // Widened so page + direction cannot overflow; a stored page that is out of range also wraps to
  // the first or last page.
  int64_t p = int64_t(page) + direction;
  if (p < 0) p = t.pages - 1;
  if (p > t.pages - 1) p = 0;
  page = int32_t(p);
  t.first = f + page * tilesPerPage;
  t.last = std::min(t.first + tilesPerPage - 1, f + n - 1);
  const QString label = QStringLiteral("%1/%2").arg(page + 1).arg(t.pages);
  // A single page shows no label.
  t.label = label == u"1/1" ? QString() : label;
  return t;
}

int CartScrollTop(int listHeight, int viewportHeight, int top, int step) {
  // A list shorter than the viewport stays at 0; otherwise top is clamped to viewport - list .. 0.
  // List 600, viewport 415, top 0, step -420 gives -185.
  if (listHeight < viewportHeight) return 0;
  const int64_t t = int64_t(top) + step;
  return int(std::min<int64_t>(0, std::max<int64_t>(int64_t(viewportHeight) - listHeight, t)));
}

// Unsigned arithmetic wraps modulo 2^32 without signed overflow; Remaining turns negative once the
// deadline has passed.
int32_t DeadlineAfter(int32_t now, int32_t ms) { return int32_t(uint32_t(now) + uint32_t(ms)); }
int32_t Remaining(int32_t deadline, int32_t now) { return int32_t(uint32_t(deadline) - uint32_t(now)); }

QString CountdownText(int32_t remaining) {
  if (remaining < 0) return {};
  // Rounds up to whole seconds: 29999 gives "30초", 0 gives "1초" and -1 gives empty.
  return QString::number(remaining / 1000 + 1) + QStringLiteral("초");
}

// A line's first part, when it has at least two fields, gives the row: name f0, quantity f2, unit
// price f3, and amount f4, which is added to the total. Each later part adds " / f0:f1" and then
// ",f3", ",f5" and so on.
CartView ReadCartView(const QString& cart) {
  CartView view;
  const QStringList lines = CartLines(cart);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    CartRow row;
    const QStringList parts = CartParts(lines[i]);
    QString summary;
    for (qsizetype j = 0; j < parts.size(); ++j) {
      const QStringList f = CartFields(parts[j]);
      if (f.size() < 2) continue;
      if (j == 0) {
        row.shown = true;
        row.serial = QString::number(i + 1);
        row.name = f.value(0);
        const int32_t amount = ToLong(f.value(4));
        row.price = GroupedNumber(amount) + QStringLiteral("원");
        row.quantity = f.value(2);
        row.unitPrice = f.value(3);
        view.total += amount;
      } else {
        summary += QStringLiteral(" / ") + f[0] + u':' + f[1];
        for (qsizetype k = 3; k < f.size(); k += 2) summary += u',' + f[k];
      }
    }
    // Set by the count of parts, so options can be empty when every later part was too short;
    // mid(3) drops the leading " / ".
    row.hasOptions = parts.size() > 1;
    if (row.hasOptions) row.options = summary.mid(3);
    view.rows.push_back(row);
  }
  return view;
}

RowTops NamePriceTops(bool hasOptions, bool wideName) {
  if (!hasOptions) return wideName ? RowTops{15, 59} : RowTops{25, 54};
  return wideName ? RowTops{5, 44} : RowTops{15, 39};
}

QString MenuPictureName(const QString& code) {
  // Rejects empty codes, a leading dot, path separators, colons and control characters: "A12"
  // gives "A12.png" and "../x" gives "".
  if (code.isEmpty() || code.startsWith(u'.')) return {};
  for (QChar c : code)
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
  return code + QStringLiteral(".png");
}

}  // namespace kiosk
