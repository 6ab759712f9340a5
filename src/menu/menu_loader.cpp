#include "menu/menu_loader.h"

#include <optional>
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
    for (qsizetype p = record.indexOf(u'['); p >= 0 && left > 0; p = record.indexOf(u'[', p + 1)) {
      if (p == 0) continue;
      const char16_t before = record[p - 1].unicode();
      if (before >= 0x80) continue;
      for (int i : byLast_[before]) {
        if (out[size_t(i)]) continue;
        const Marker& m = markers_[size_t(i)];
        const qsizetype openAt = p + 1 - m.open.size();
        if (openAt < 0 || record.mid(openAt, m.open.size()) != m.open) continue;
        const qsizetype start = p + 1;
        qsizetype end = record.indexOf(m.close, start);
        if (end < 0) end = record.size();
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

QString TrimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b).toString();
}

// The text after the first opening up to the next closing (or the end), trimmed.
QString Element(QStringView value, QStringView open, QStringView close) {
  const qsizetype at = value.indexOf(open);
  if (at < 0) return {};
  const qsizetype start = at + open.size();
  qsizetype end = value.indexOf(close, start);
  if (end < 0) end = value.size();
  return TrimBlanks(value.mid(start, end - start));
}

// One OptionGroupRecord from the text of an add tag; "" when there is no group.
// lastPrice carries a price that an option lacks from the option before it.
QString OptionGroup(QStringView add, QString& lastPrice) {
  const QString yn = Element(add, u"<yn>", u"</yn>");
  if (yn.isEmpty()) return {};
  static const QString subtitle = QStringLiteral("<subtitle>");
  const qsizetype first = add.indexOf(subtitle);
  if (first < 0) return {};
  const qsizetype last = add.lastIndexOf(u"</subprice>");
  if (last <= first) return {};
  QString options;
  const QStringView taken = add.mid(first, last - first);
  qsizetype at = 0;  // taken starts with "<subtitle>"
  while (at >= 0) {
    const qsizetype start = at + subtitle.size();
    const qsizetype next = taken.indexOf(subtitle, start);
    const QStringView segment = taken.mid(start, (next < 0 ? taken.size() : next) - start);
    at = next;
    const qsizetype nameEnd = segment.indexOf(u"</subtitle>");
    const QString name = QibDecodeAA(segment.mid(0, nameEnd < 0 ? segment.size() : nameEnd).toString());
    const qsizetype priceAt = segment.indexOf(u"<subprice>");
    if (priceAt >= 0) {
      const qsizetype priceStart = priceAt + 10;
      qsizetype priceEnd = segment.indexOf(u"</subprice>", priceStart);
      if (priceEnd < 0) priceEnd = segment.size();
      lastPrice = segment.mid(priceStart, priceEnd - priceStart).toString();
    }
    if (!options.isEmpty()) options += kSep;
    options += name;
    options += kSep;
    options += lastPrice;
  }
  if (options.isEmpty()) return {};
  return Element(add, u"<nooption>", u"</nooption>") + kSep + Element(add, u"<field>", u"</field>") + kSep +
         Element(add, u"<mincount>", u"</mincount>") + kSep + options;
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

MenuTable ParseMenuReply(const QString& reply) {
  MenuTable table;
  const QList<QStringView> records = ListRecords(reply);
  table.rows.resize(size_t(records.size()));
  const RecordReader& reader = MenuReader();
  std::vector<std::optional<QStringView>> found;
  std::array<QString, t_count> held;  // carried from record to record
  QString lastPrice;
  size_t next = 0;
  for (QStringView record : records) {
    reader.Read(record, found);
    for (int t = 0; t < t_count; ++t) {
      if (!found[size_t(t)]) continue;
      QString v = found[size_t(t)]->toString();
      if (v.contains(kSep)) v.replace(kSep, kSepStand);
      held[size_t(t)] = std::move(v);
    }
    if (!HasExactlyThreeParts(held[t_printtext])) held[t_printtext] = QStringLiteral(";;");
    for (MenuTag t : {t_title, t_category, t_infotext1, t_infotext2}) held[t] = QibDecodeAA(held[t]);
    if (held[t_category] == kUncategorised) continue;
    MenuRow& row = table.rows[next++];
    for (int c = 0; c < 43; ++c) row[size_t(c)] = held[kColumnTag[c]];
    for (int g = 0; g < 5; ++g) row[size_t(메뉴열::add1 + g)] = OptionGroup(held[size_t(t_add1 + g)], lastPrice);
  }
  return table;
}

CategoryTable ParseCategoryReply(const QString& reply) {
  static const RecordReader reader({Tag(u"num"), Tag(u"category"), Tag(u"discount"), Tag(u"saving"),
                                    {QStringLiteral(" YN["), QStringLiteral("]YN")}, Tag(u"foldYN")});
  CategoryTable table;
  std::vector<std::optional<QStringView>> found;
  std::array<QString, 6> held;
  for (QStringView record : ListRecords(reply)) {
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
    m_MenuTable = ParseMenuReply(r.reply);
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
