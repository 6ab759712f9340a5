/*
 * Fits text to receipt columns, where a UTF-16 unit of U+0000..U+00FF counts one column and any
 * other unit counts two. CutToWidth is the base of the three padding functions, which fill the
 * columns it leaves with blanks. SplitByWidth is the base of WrapToWidth, which joins the segments
 * with CR LF and pads the last one through PadRightToWidth. A negative width raises an
 * invalid-call error. SplitByWidth and WrapToWidth test for an empty string before the width, so
 * an empty string gives an empty result for any width.
 */
#include "common/width.h"

#include "common/errors.h"
#include "common/state.h"
#include "platform/codepage.h"

namespace kiosk {
namespace {

int Columns(QChar c) { return c.unicode() <= 0xFF ? 1 : 2; }

void CheckWidth(int w) {
  if (w < 0) Raise(eno::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
}

QString Blanks(int n) { return QString(n, u' '); }

}  // namespace

int DisplayWidth(const QString& s) { return G.m_Util2.AnsiByteWidth(s); }

QByteArray CutToWidth(const QString& s, int w) {
  CheckWidth(w);
  // Only the first w units can fit, because each unit takes at least one column.
  const QString head = s.left(w);
  int sum = 0;
  for (QChar c : head) {
    sum += Columns(c);
    // The sum stops at the first unit that reaches w. It can pass w only by one, when that last
    // unit is wide, and the next line then drops that unit. Example: w = 3 and "가나" give 2, then
    // 4, so 4 - 2 = 2 columns.
    if (sum >= w) break;
  }
  if (sum > w) sum -= 2;
  // The column count is used as a byte count of the converted string.
  return ToAnsi(s).left(sum);
}

QString PadRightToWidth(const QString& s, int w) {
  QByteArray c = CutToWidth(s, w);
  c.append(QByteArray(w - int(c.size()), ' '));
  return FromAnsi(c);
}

QString PadLeftToWidth(const QString& s, int w) {
  const QByteArray c = CutToWidth(s, w);
  return FromAnsi(QByteArray(w - int(c.size()), ' ') + c);
}

QString CenterToWidth(const QString& s, int w) {
  const QByteArray c = CutToWidth(s, w);
  const int r = w - int(c.size());
  // Example: r = 3 gives 2 blanks on the left and 1 on the right, r = 5 gives 2 and 3, and r = 1
  // gives 0 and 1.
  const int left = (r / 2) + ((r % 2 == 1 && (r / 2) % 2 == 1) ? 1 : 0);  // r/2 with halves to even
  return Blanks(left) + FromAnsi(c) + Blanks(r - left);
}

std::optional<QStringList> SplitByWidth(const QString& s, int w) {
  if (s.isEmpty()) return QStringList{};
  if (w < 0) return std::nullopt;
  // Every unit is at most two columns, so up to w / 2 units always fit in one segment.
  if (s.size() <= w / 2) return QStringList{s};
  QStringList out;
  QString segment;
  int width = 0;
  // Example: w = 3 and "가나a". 가 takes 2; 나 would make 4, so "가" is closed and 나 starts a new
  // segment; a makes 3, which closes "나a".
  for (qsizetype i = 0; i < s.size();) {
    const int c = Columns(s[i]);
    if (width + c > w && !segment.isEmpty()) {
      // The character does not fit: it starts the next segment.
      out << segment;
      segment.clear();
      width = 0;
      continue;
    }
    // An empty segment always takes its character, so a width that cannot be
    // met still ends (the segment is then wider than w).
    segment += s[i++];
    width += c;
    if (width >= w) {
      out << segment;
      segment.clear();
      width = 0;
    }
  }
  if (!segment.isEmpty()) out << segment;
  return out;
}

QString WrapToWidth(const QString& s, int w, int n) {
  if (s.isEmpty()) return {};
  const std::optional<QStringList> parts = SplitByWidth(s, w);
  if (!parts) Raise(eno::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
  QString result;
  const qsizetype count = parts->size();
  for (qsizetype k = 0; k < count; ++k) {
    const QString& seg = (*parts)[k];
    if (k + 1 < count) {
      result += k == 0 ? seg : QStringLiteral("\r\n") + seg;
      continue;
    }
    QString t = seg;
    while (t.endsWith(u' ')) t.chop(1);
    // If the last segment is wider than n after its trailing blanks are cut, it stays unpadded and
    // a line of n blanks follows it. Otherwise the untrimmed segment is cut or padded to exactly n
    // columns.
    if (DisplayWidth(t) > n) result += QStringLiteral("\r\n") + t + QStringLiteral("\r\n") + Blanks(n);
    else result += QStringLiteral("\r\n") + PadRightToWidth(seg, n);
  }
  // Every last segment is added behind CR LF, so a single segment leaves one CR LF at the front.
  if (result.startsWith(QStringLiteral("\r\n"))) result.remove(0, 2);
  return result;
}

}  // namespace kiosk
