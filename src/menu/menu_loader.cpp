#include "menu/menu_loader.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/http.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"

namespace kiosk {
namespace {

const QString kLog = QStringLiteral("_WinHttp_3");
const QChar kSep(0x25C8);       // ◈
const QChar kSepStand(0x25C7);  // ◇
const QString kUncategorised = QStringLiteral("분류없음");

// Finds the values of a fixed set of tags in one record by the loaders' rule:
// after the first occurrence of the opening ("price[") up to the next closing
// ("]price"), or to the end of the record. Every opening ends in "[", so one
// pass over the record's "[" finds every first opening; the cost is linear in
// the record, whatever the number of tags.
class RecordReader {
  // The next closing ("]name") from start, or the end. Values are short, so
  // stepping from "]" to "]" beats a substring search over the whole rest.
  static qsizetype FindClosing(QStringView record, qsizetype start, QStringView close) {
    const QStringView name = close.mid(1);
    for (qsizetype q = FindChar(record, u']', start); q >= 0; q = FindChar(record, u']', q + 1))
      if (MarkerAt(record, q + 1, name)) return q;
    return record.size();
  }

 public:
  struct Marker {
    QString open, close;
  };

  explicit RecordReader(std::vector<Marker> markers) : markers_(std::move(markers)) {
    for (int i = 0; i < int(markers_.size()); ++i) {
      const QString& open = markers_[size_t(i)].open;
      byLast_[open.at(open.size() - 2).unicode() & 0x7F].push_back(i);
    }
  }

  int size() const { return int(markers_.size()); }

  void Read(QStringView record, std::vector<std::optional<QStringView>>& out) const {
    out.assign(markers_.size(), std::nullopt);
    int left = int(markers_.size());
    for (qsizetype p = FindChar(record, u'['); p >= 0 && left > 0; p = FindChar(record, u'[', p + 1)) {
      if (p == 0) continue;
      const char16_t before = record[p - 1].unicode();
      if (before >= 0x80) continue;
      for (int i : byLast_[before]) {
        if (out[size_t(i)]) continue;
        const Marker& m = markers_[size_t(i)];
        const qsizetype openAt = p + 1 - m.open.size();
        if (openAt < 0 || !MarkerAt(record, openAt, m.open)) continue;
        const qsizetype start = p + 1;
        const qsizetype end = FindClosing(record, start, m.close);
        out[size_t(i)] = record.mid(start, end - start);
        --left;
      }
    }
  }

 private:
  std::vector<Marker> markers_;
  std::array<std::vector<int>, 128> byLast_;
};

RecordReader::Marker Tag(const char16_t* name) {
  const QString n = QString::fromUtf16(name);
  return {n + u'[', u']' + n};
}

// The 40 tags of a menu record.
enum MenuTag {
  t_num, t_title, t_price, t_category, t_type, t_menumin, t_discountt, t_saving, t_hallcheck, t_round,
  t_add1, t_add2, t_add3, t_add4, t_add5, t_maxYN, t_maxCount, t_soldoutYN, t_SOregdate1, t_SOregdate2,
  t_infotext1, t_infotext2, t_soldoutTO, t_soldoutZZim, t_soldoutWait, t_soldoutDelivery, t_soldoutQR,
  t_SOregdate1num, t_SOregdate1num2, t_SOregdate2num, t_SOregdate2num2, t_printtext, t_TOMenuYN,
  t_ZZimMenuYN, t_WaitMenuYN, t_DeliveryMenuYN, t_QRMenuYN, t_taxcheck, t_poscategorynumber,
  t_positemnumber, t_count
};

const RecordReader& MenuReader() {
  static const RecordReader reader({
      Tag(u"num"), Tag(u"title"), Tag(u"price"), Tag(u"category"), Tag(u"type"), Tag(u"menumin"),
      Tag(u"discountt"), Tag(u"saving"), Tag(u"hallcheck"), Tag(u"round"), Tag(u"add1"), Tag(u"add2"),
      Tag(u"add3"), Tag(u"add4"), Tag(u"add5"), Tag(u"maxYN"), Tag(u"maxCount"), Tag(u"soldoutYN"),
      Tag(u"SOregdate1"), Tag(u"SOregdate2"), Tag(u"infotext1"), Tag(u"infotext2"), Tag(u"soldoutTO"),
      Tag(u"soldoutZZim"), Tag(u"soldoutWait"), Tag(u"soldoutDelivery"), Tag(u"soldoutQR"),
      Tag(u"SOregdate1num"), Tag(u"SOregdate1num2"), Tag(u"SOregdate2num"), Tag(u"SOregdate2num2"),
      Tag(u"printtext"), Tag(u"TOMenuYN"), Tag(u"ZZimMenuYN"), Tag(u"WaitMenuYN"), Tag(u"DeliveryMenuYN"),
      Tag(u"QRMenuYN"), Tag(u"taxcheck"), Tag(u"poscategorynumber"), Tag(u"positemnumber"),
  });
  return reader;
}

// The tag whose value each of the 43 columns holds (groups: the add tags).
constexpr MenuTag kColumnTag[43] = {
    t_num, t_title, t_price, t_category, t_type, t_menumin, t_discountt, t_saving, t_round,
    t_add1, t_add2, t_add3, t_add4, t_add5, t_maxYN, t_maxCount, t_soldoutYN, t_SOregdate1, t_SOregdate2,
    t_infotext1, t_infotext2, t_soldoutYN, t_soldoutTO, t_soldoutZZim, t_soldoutWait, t_soldoutDelivery,
    t_SOregdate1, t_SOregdate1num, t_SOregdate1num2, t_SOregdate2, t_SOregdate2num, t_SOregdate2num2,
    t_printtext, t_hallcheck, t_TOMenuYN, t_ZZimMenuYN, t_WaitMenuYN, t_DeliveryMenuYN, t_taxcheck,
    t_poscategorynumber, t_positemnumber, t_QRMenuYN, t_soldoutQR,
};

QStringView TrimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

// The element markers of an option group ("<yn>" ... "</subprice>").
enum Mark : uint8_t {
  yn, yn_, nooption, nooption_, field, field_, mincount, mincount_, subtitle, subtitle_, subprice, subprice_,
  mark_count
};
constexpr std::u16string_view kMarkText[mark_count] = {
    u"<yn>",       u"</yn>",       u"<nooption>", u"</nooption>", u"<field>",    u"</field>",
    u"<mincount>", u"</mincount>", u"<subtitle>", u"</subtitle>", u"<subprice>", u"</subprice>",
};

bool At(QStringView text, qsizetype pos, std::u16string_view marker) {
  return MarkerAt(text, pos, QStringView(marker.data(), qsizetype(marker.size())));
}

// The marker that starts at text[q] (a "<"), or mark_count.
Mark MarkAt(QStringView text, qsizetype q) {
  if (q + 1 >= text.size()) return mark_count;
  const bool closing = text[q + 1] == u'/';
  const qsizetype k = q + (closing ? 2 : 1);
  if (k >= text.size()) return mark_count;
  int candidates[2] = {-1, -1};
  switch (text[k].unicode()) {
    case u'y': candidates[0] = yn; break;
    case u'n': candidates[0] = nooption; break;
    case u'f': candidates[0] = field; break;
    case u'm': candidates[0] = mincount; break;
    case u's': candidates[0] = subtitle, candidates[1] = subprice; break;
    default: return mark_count;
  }
  for (int c : candidates) {
    if (c < 0) break;
    const Mark m = Mark(c + (closing ? 1 : 0));
    if (At(text, q, kMarkText[m])) return m;
  }
  return mark_count;
}

struct MarkAtPos {
  qsizetype pos;
  Mark mark;
};

// Every marker of an option group's text, in order, found in one pass.
class GroupText {
 public:
  GroupText(QStringView text, std::vector<MarkAtPos>& marks) : text_(text), marks_(marks) {
    marks_.clear();
    first_.fill(-1);
    for (qsizetype q = FindChar(text, u'<'); q >= 0; q = FindChar(text, u'<', q + 1)) {
      const Mark m = MarkAt(text, q);
      if (m == mark_count) continue;
      if (first_[m] < 0) first_[m] = qsizetype(marks_.size());
      marks_.push_back({q, m});
    }
  }

  // Position of the first marker m at or after from (index into the marks), or -1.
  qsizetype Next(Mark m, qsizetype from, qsizetype before) const {
    for (size_t i = 0; i < marks_.size(); ++i) {
      if (marks_[i].pos < from) continue;
      if (marks_[i].pos >= before) break;
      if (marks_[i].mark == m) return marks_[i].pos;
    }
    return -1;
  }
  qsizetype First(Mark m) const { return first_[m] < 0 ? -1 : marks_[size_t(first_[m])].pos; }
  qsizetype Last(Mark m) const {
    for (size_t i = marks_.size(); i-- > 0;)
      if (marks_[i].mark == m) return marks_[i].pos;
    return -1;
  }
  const std::vector<MarkAtPos>& Marks() const { return marks_; }

  // The text after the first opening up to the next closing (or the end), trimmed.
  QStringView Element(Mark open) const {
    const qsizetype at = First(open);
    if (at < 0) return {};
    const qsizetype start = at + qsizetype(kMarkText[open].size());
    qsizetype end = Next(Mark(open + 1), start, text_.size());
    if (end < 0) end = text_.size();
    return TrimBlanks(text_.mid(start, end - start));
  }

 private:
  QStringView text_;
  std::vector<MarkAtPos>& marks_;
  std::array<qsizetype, mark_count> first_;
};

// The last option price found in this load: an option without one takes it.
// A view into the add text it came from, which owner keeps alive (shared,
// not copied) after the record's value is replaced.
struct CarriedPrice {
  QString owner;
  QStringView price;
};

// One OptionGroupRecord from the text of an add tag; "" when there is no group.
QString OptionGroup(const QString& add, CarriedPrice& lastPrice, std::vector<MarkAtPos>& scratch) {
  if (add.isEmpty()) return {};
  const GroupText g(add, scratch);
  if (g.Element(yn).isEmpty()) return {};
  const qsizetype first = g.First(subtitle);
  if (first < 0) return {};
  // The options run from the first <subtitle> to the last </subprice>.
  const qsizetype last = g.Last(subprice_);
  if (last <= first) return {};
  thread_local std::vector<qsizetype> starts;
  starts.clear();
  for (const MarkAtPos& m : g.Marks())
    if (m.mark == subtitle && m.pos >= first && m.pos < last) starts.push_back(m.pos);
  // nooption ◈ field ◈ mincount, then name ◈ price per option.
  QString record;
  record.reserve(add.size());
  record += g.Element(nooption);
  record += kSep;
  record += g.Element(field);
  record += kSep;
  record += g.Element(mincount);
  for (size_t i = 0; i < starts.size(); ++i) {
    const qsizetype begin = starts[i] + 10;
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : last;
    const qsizetype nameEnd = g.Next(subtitle_, begin, end);
    const QStringView name = QStringView(add).mid(begin, (nameEnd < 0 ? end : nameEnd) - begin);
    const qsizetype priceAt = g.Next(subprice, begin, end);
    if (priceAt >= 0) {
      const qsizetype priceStart = priceAt + 10;
      qsizetype priceEnd = g.Next(subprice_, priceStart, end);
      if (priceEnd < 0) priceEnd = end;
      if (lastPrice.owner.constData() != add.constData()) lastPrice.owner = add;
      lastPrice.price = QStringView(lastPrice.owner).mid(priceStart, priceEnd - priceStart);
    }
    record += kSep;
    if (name.contains(u'!') || name.contains(u'플')) record += QibDecodeAA(name.toString());
    else record += name;
    record += kSep;
    record += lastPrice.price;
  }
  return record;
}

bool HasExactlyThreeParts(const QString& printtext) { return printtext.count(u';') == 2; }

// The request of a loader: logs it, posts it, logs the reply.
struct LoaderRequest {
  QString tag;  // "Read_메뉴() ... "
  QString address;
  std::optional<FormBody> body;
  QString reply;
  HttpOutcome outcome;
};

void RunRequest(Steps& s, LoaderRequest& r, const char16_t* page, const QString& category, bool withCategory) {
  s(2, [&] {
    r.address = G.m_BaseURL + QString::fromUtf16(page);
    r.body.emplace(G.m_LoginID, G.m_LoginPassword);
    if (withCategory) r.body->Field(QStringLiteral("category"), category);
  });
  s(3, [&] { WriteLog(r.tag + r.address + u'?' + r.body.value().Masked(), kLog); });
  s(4, [&] {
    r.reply = GetWinHttp(r.address, r.body.value(), true);
    r.outcome = LastHttpOutcome();
  });
  s(5, [&] { WriteLog(r.tag + QStringLiteral("ResponseStr:\r\n") + r.reply, kLog); });
}

// No status-200 reply came back (transport failure or a server error page).
bool RequestFailed(const LoaderRequest& r) { return r.outcome.kind != HttpFailure::None; }

}  // namespace

MenuTable ParseMenuReply(const QString& reply, qsizetype records) {
  MenuTable table;
  if (records > 0) table.rows.reserve(size_t(records));
  const RecordReader& reader = MenuReader();
  std::vector<std::optional<QStringView>> found;
  std::array<QString, t_count> held;  // carried from record to record
  CarriedPrice lastPrice;
  std::vector<MarkAtPos> marks;
  size_t count = 0;
  RecordCursor cursor(reply);
  for (QStringView record; cursor.Next(record);) {
    ++count;
    reader.Read(record, found);
    for (int t = 0; t < t_count; ++t) {
      const std::optional<QStringView>& value = found[size_t(t)];
      if (!value) continue;
      // Most values repeat from record to record: keep the text already held.
      const bool hasSep = value->contains(kSep);
      if (!hasSep && *value == held[size_t(t)]) continue;
      QString v = value->toString();
      if (hasSep) v.replace(kSep, kSepStand);
      held[size_t(t)] = std::move(v);
    }
    if (!HasExactlyThreeParts(held[t_printtext])) held[t_printtext] = QStringLiteral(";;");
    for (MenuTag t : {t_title, t_category, t_infotext1, t_infotext2}) held[t] = QibDecodeAA(held[t]);
    if (held[t_category] == kUncategorised) continue;
    MenuRow& row = table.rows.emplace_back();
    for (int c = 0; c < 43; ++c) row[size_t(c)] = held[kColumnTag[c]];
    for (int g = 0; g < 5; ++g)
      row[size_t(메뉴열::add1 + g)] = OptionGroup(held[size_t(t_add1 + g)], lastPrice, marks);
  }
  // One empty row for each skipped record.
  table.rows.resize(count);
  return table;
}

CategoryTable ParseCategoryReply(const QString& reply) {
  static const RecordReader reader({Tag(u"num"), Tag(u"category"), Tag(u"discount"), Tag(u"saving"),
                                    {QStringLiteral(" YN["), QStringLiteral("]YN")}, Tag(u"foldYN")});
  CategoryTable table;
  std::vector<std::optional<QStringView>> found;
  std::array<QString, 6> held;
  RecordCursor cursor(reply);
  for (QStringView record; cursor.Next(record);) {
    reader.Read(record, found);
    for (size_t t = 0; t < held.size(); ++t)
      if (found[t]) held[t] = found[t]->toString();
    if (held[1] == kUncategorised) continue;
    table.rows.push_back({held[0], QibDecodeAA(held[1]), held[2], held[3], held[4],
                          held[5] == u"Y" ? QString() : QStringLiteral("O")});
  }
  return table;
}

bool Read_메뉴(const QString& category) {
  Steps s(QStringLiteral("lib_MenuAdd"), QStringLiteral("Read_메뉴"), ErrorPolicy::Log());
  MenuTable previous;
  s(1, [&] { previous = std::exchange(m_MenuTable, MenuTable{}); });
  LoaderRequest r;
  r.tag = QStringLiteral("Read_메뉴() ... ");
  RunRequest(s, r, 페이지::menuloading1, category, true);
  int32_t n = 0;
  s(6, [&] { n = ToLong(CountDelimiters(r.reply, QString::fromUtf16(레코드_시작))); });
  if (!s.ok()) return false;
  if (n == 0) {
    if (RequestFailed(r) && previous.RowCount() > 0) {
      m_MenuTable = std::move(previous);
      WriteLogSafe(QStringLiteral("Read_메뉴() ... 응답 없음: 이전 메뉴 %1개 유지").arg(m_MenuTable.RowCount()), kLog);
    }
    return true;
  }
  try {
    m_MenuTable = ParseMenuReply(r.reply, n);
  } catch (...) {
  }
  return true;
}

bool Read_대분류_전체() {
  Steps s(QStringLiteral("lib_MenuAdd"), QStringLiteral("Read_대분류_전체"), ErrorPolicy::Log());
  CategoryTable previous;
  s(1, [&] { previous = std::exchange(m_CategoryTable, CategoryTable{}); });
  LoaderRequest r;
  r.tag = QStringLiteral("Read_대분류_전체() ... ");
  RunRequest(s, r, 페이지::categoryloading, QString(), false);
  int32_t n = 0;
  s(6, [&] { n = ToLong(CountDelimiters(r.reply, QString::fromUtf16(레코드_시작))); });
  if (!s.ok()) return false;
  if (n == 0) {
    if (RequestFailed(r) && previous.RowCount() > 0) {
      m_CategoryTable = std::move(previous);
      WriteLogSafe(
          QStringLiteral("Read_대분류_전체() ... 응답 없음: 이전 분류 %1개 유지").arg(m_CategoryTable.RowCount()), kLog);
    }
    return true;
  }
  try {
    m_CategoryTable = ParseCategoryReply(r.reply);
  } catch (...) {
  }
  return true;
}

}  // namespace kiosk
