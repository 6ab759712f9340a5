/*
 * Builds the store service's data and replies: it loads a store from a JSON file, can swap in a
 * generated catalogue, matches picture files to menus, and renders the tagged text the kiosk
 * parses, where each value is wrapped as tag[value]tag and most lines end with CRLF. Menu records
 * follow kMenuTags in fixed order, with MenuItem::Tag supplying table defaults for tags the data
 * leaves out and option groups filling add1 to add5. DrawPicture assembles a striped PNG by hand
 * with zlib, and ParseFormBody splits a posted body at the markers of the fields it expects.
 */
#include "store_data.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "common/reply.h"

#ifndef KIOSK_STORE_DEMO_DATA
// Without a build-time definition the demo data file name is empty, so DemoStoreDataFile returns
// an empty path.
#define KIOSK_STORE_DEMO_DATA ""
#endif

namespace kiosk::store {
namespace {

// The six switches in the order the service writes them.
const char16_t* const kSwitchTags[] = {u"WaitApp_010hide", u"WaitTableCountYN", u"WaitYN",
                                       u"WaitMaskingYN",   u"WaitTableBSkip1",  u"WaitDirectin"};
// WaitLoadReply writes these in this order, and only those present in the data's reception map;
// other keys in that map are never sent.
const char16_t* const kReceptionTags[] = {u"persontypes",    u"waitnotpersonuseYN", u"WaitMenu",
                                          u"WaitTableCount", u"waitText",           u"WaitSCM"};

// Tags of a menu record in the order the service writes them (num first,
// so that it comes before SOregdate1num), with their defaults.
struct TagDefault {
  const char16_t* tag;
  const char16_t* value;
};
// Besides fixing the record order, the second column is what MenuItem::Tag returns when a menu
// lacks the tag; add1 to add5 are filled from option groups instead.
const TagDefault kMenuTags[] = {
    {u"num", u""},           {u"title", u""},          {u"price", u"0"},          {u"category", u""},
    {u"type", u"1"},         {u"menumin", u"0"},       {u"discountt", u"0"},      {u"saving", u"0"},
    {u"hallcheck", u"Y"},    {u"round", u"0"},         {u"add1", u""},            {u"add2", u""},
    {u"add3", u""},          {u"add4", u""},           {u"add5", u""},            {u"maxYN", u"N"},
    {u"maxCount", u"0"},     {u"soldoutYN", u"N"},     {u"SOregdate1", u""},      {u"SOregdate2", u""},
    {u"infotext1", u""},     {u"infotext2", u""},      {u"soldoutTO", u"N"},      {u"soldoutZZim", u"N"},
    {u"soldoutWait", u"N"},  {u"soldoutDelivery", u"N"}, {u"soldoutQR", u"N"},    {u"SOregdate1num", u""},
    {u"SOregdate1num2", u""}, {u"SOregdate2num", u""}, {u"SOregdate2num2", u""},  {u"printtext", u";;"},
    {u"TOMenuYN", u"Y"},     {u"ZZimMenuYN", u"N"},    {u"WaitMenuYN", u"Y"},     {u"DeliveryMenuYN", u"N"},
    {u"QRMenuYN", u"N"},     {u"taxcheck", u"Y"},      {u"poscategorynumber", u""}, {u"positemnumber", u""},
};

// MenuRecordText passes only these four tags' values through QibEncodeAA; every other value is
// written as it stands.
bool IsEncodedTag(const QString& tag) {
  return tag == u"title" || tag == u"category" || tag == u"infotext1" || tag == u"infotext2";
}

// Tagged("price", "5000") gives "price[5000]price".
QString Tagged(const QString& tag, const QString& value) {
  return tag + u'[' + value + u']' + tag;
}

// A requested category equal to kAll makes MenuReply return every menu; DisplayCatalogueReply
// leaves out the category named kUncategorised.
const QString kAll = QStringLiteral("전체");
const QString kUncategorised = QStringLiteral("분류없음");

// The group's own fields are written raw and only choice names are encoded; a group {Y, N, 맵기, 1}
// starts "<yn>Y</yn><nooption>N</nooption><field>맵기</field><mincount>1</mincount>", followed by
// one subtitle/subprice pair per choice.
QString GroupText(const OptionGroup& g) {
  QString t = QStringLiteral("<yn>") + g.yn + QStringLiteral("</yn><nooption>") + g.nooption +
              QStringLiteral("</nooption><field>") + g.field + QStringLiteral("</field><mincount>") + g.mincount +
              QStringLiteral("</mincount>");
  for (const OptionChoice& c : g.choices)
    t += QStringLiteral("<subtitle>") + QibEncodeAA(c.name) + QStringLiteral("</subtitle><subprice>") + c.price +
         QStringLiteral("</subprice>");
  return t;
}

// A number becomes integer text (5000 gives "5000"), a boolean becomes Y or N, and anything else
// goes through toString, so null, arrays and objects give an empty string.
QString Str(const QJsonValue& v) {
  if (v.isDouble()) return QString::number(v.toInteger());
  if (v.isBool()) return v.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
  return v.toString();
}

std::map<QString, QString> StringMap(const QJsonObject& o) {
  std::map<QString, QString> m;
  for (auto it = o.begin(); it != o.end(); ++it) m[it.key()] = Str(it.value());
  return m;
}

// PNG pieces.
uint32_t Crc(const QByteArray& bytes) {
  return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Appends big-endian, most significant byte first: 258 becomes 00 00 01 02.
void Be32(QByteArray& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xFF));
}

// The length counts only the data, while the CRC covers the four type bytes plus the data; type
// must point at four characters.
void Chunk(QByteArray& png, const char* type, const QByteArray& data) {
  Be32(png, uint32_t(data.size()));
  QByteArray typed(type, 4);
  typed += data;
  png += typed;
  Be32(png, Crc(typed));
}

}  // namespace

// Lookup order: the num field, then the menu's own tags, then positemnumber falling back to num,
// then the table default, else empty. A menu 101 without positemnumber thus reports "101".
QString MenuItem::Tag(const QString& name) const {
  if (name == u"num") return num;
  const auto it = tags.find(name);
  if (it != tags.end()) return it->second;
  if (name == u"positemnumber") return num;
  for (const TagDefault& d : kMenuTags)
    if (name == QStringView(d.tag)) return QString::fromUtf16(d.value);
  return {};
}

QString DemoStoreDataFile() { return QString::fromUtf8(KIOSK_STORE_DEMO_DATA); }

namespace {

// Names count from zero while GeneratedCategories numbers categories from one, so category num "1"
// is named "분류 0".
QString GeneratedCategory(int c) { return QStringLiteral("분류 %1").arg(c); }

// For i = 123: num "100123", price 5000 + (123 % 50) * 100 = 7300. Every generated menu gets the
// same three option groups.
MenuItem GeneratedMenu(int i, const QString& category) {
  MenuItem m;
  m.num = QString::number(100000 + i);
  m.tags[QStringLiteral("title")] = QStringLiteral("메뉴 %1 플러스+세트").arg(i);
  m.tags[QStringLiteral("price")] = QString::number(5000 + (i % 50) * 100);
  m.tags[QStringLiteral("category")] = category;
  m.tags[QStringLiteral("printtext")] = QStringLiteral("주방;;");
  m.tags[QStringLiteral("infotext1")] = QStringLiteral("설명 첫 줄\r\n둘째 줄");
  m.groups = {
      {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("맵기"), QStringLiteral("1"),
       {{QStringLiteral("순한맛"), QStringLiteral("0")}, {QStringLiteral("보통"), QStringLiteral("0")},
        {QStringLiteral("매운맛"), QStringLiteral("0")}}},
      {QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("추가"), QStringLiteral("0"),
       {{QStringLiteral("공기밥"), QStringLiteral("1000")}, {QStringLiteral("치즈"), QStringLiteral("1500")},
        {QStringLiteral("계란"), QStringLiteral("1000")}, {QStringLiteral("김"), QStringLiteral("500")}}},
      {QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("포장"), QStringLiteral("0"),
       {{QStringLiteral("포장 용기"), QStringLiteral("500")}}},
  };
  return m;
}

// Replaces the categories outright; count zero leaves none.
void GeneratedCategories(StoreData& d, int count) {
  d.categories.clear();
  for (int c = 0; c < count; ++c) {
    CategoryItem item;
    item.num = QString::number(c + 1);
    item.name = GeneratedCategory(c);
    d.categories.push_back(item);
  }
}

}  // namespace

// Menus go round-robin over twelve categories, so menu 13 lands in "분류 1"; a negative count yields
// no menus, which is why reserve is clamped at zero.
void UseGeneratedCatalogue(StoreData& d, int menus) {
  constexpr int kCategories = 12;
  GeneratedCategories(d, kCategories);
  d.menus.clear();
  d.menus.reserve(size_t(std::max(menus, 0)));
  for (int i = 0; i < menus; ++i) d.menus.push_back(GeneratedMenu(i, GeneratedCategory(i % kCategories)));
}

// i runs on across categories, so {2, 3} gives menus 100000–100001 in "분류 0" and 100002–100004 in
// "분류 1"; a negative count adds nothing for its category.
void UseGeneratedCatalogue(StoreData& d, const std::vector<int>& menusPerCategory) {
  GeneratedCategories(d, int(menusPerCategory.size()));
  d.menus.clear();
  int i = 0;
  for (size_t c = 0; c < menusPerCategory.size(); ++c)
    for (int k = 0; k < menusPerCategory[c]; ++k, ++i) d.menus.push_back(GeneratedMenu(i, GeneratedCategory(int(c))));
}

PictureFiles AssignPictures(const StoreData& d, const QString& folder) {
  const QDir dir(folder);
  QStringList names = dir.entryList(QDir::Files);  // no hidden files, no folders
  // Sorting makes both the first-file-per-base choice and the dealing order follow name order
  // (UTF-16 code-unit order, so case-sensitive).
  std::sort(names.begin(), names.end());
  // Strips only the last extension: "101.jpg" gives "101", "a.b.png" gives "a.b", "logo" stays
  // "logo".
  auto baseOf = [](const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
  };
  PictureFiles files;
  std::map<QString, QString> byBase;  // the first file of each base name
  // emplace keeps the earlier name, so with "101.jpg" and "101.png" menu 101 gets "101.jpg".
  for (const QString& name : names) byBase.emplace(baseOf(name), dir.filePath(name));
  if (const auto it = byBase.find(QStringLiteral("logo")); it != byBase.end()) files.logo = it->second;
  QStringList dealt;  // files named by neither the logo nor a menu's code
  for (const QString& name : names) {
    const QString base = baseOf(name);
    const bool named = base == u"logo" || std::any_of(d.menus.begin(), d.menus.end(),
                                                         [&](const MenuItem& m) { return m.num == base; });
    // A file named by any menu's code is kept out of dealing even when that menu has picture
    // switched off.
    if (!named) dealt << dir.filePath(name);
  }
  qsizetype next = 0;
  for (const MenuItem& m : d.menus) {
    // Menus without a picture are skipped, and a repeated num keeps the file its first menu got.
    if (!m.picture || files.menus.count(m.num)) continue;
    if (const auto it = byBase.find(m.num); it != byBase.end()) {
      files.menus[m.num] = it->second;
    } else if (!dealt.isEmpty()) {
      // With three dealt files and five unnamed menus the menus get files 0, 1, 2, 0, 1; next
      // advances only when a file is dealt, and with no dealt files such menus get no entry.
      files.menus[m.num] = dealt[next % dealt.size()];
      ++next;
    }
  }
  return files;
}

std::optional<StoreData> LoadStoreData(const QString& path, QString* error) {
  auto fail = [&](const QString& why) -> std::optional<StoreData> {
    if (error) *error = why;
    return std::nullopt;
  };
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open ") + path);
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
  // Any document that is not a JSON object fails, reporting the parser's message.
  if (!doc.isObject()) return fail(path + QStringLiteral(": ") + pe.errorString());
  const QJsonObject root = doc.object();
  StoreData d;
  const QJsonObject account = root.value(u"account").toObject();
  d.id = Str(account.value(u"id"));
  d.password = Str(account.value(u"password"));
  d.storeNo = Str(account.value(u"storeNo"));
  d.storeName = Str(account.value(u"storeName"));
  d.switches = StringMap(root.value(u"switches").toObject());
  d.reception = StringMap(root.value(u"reception").toObject());
  // Absent keys give zero waiting teams and five minutes per team.
  d.waitingTeams = root.value(u"waitingTeams").toInt();
  d.minutesPerTeam = root.value(u"minutesPerTeam").toInt(5);
  const QJsonObject hours = root.value(u"hours").toObject();
  d.openTime = Str(hours.value(u"opentime"));
  d.openMinute = Str(hours.value(u"opentimeM"));
  d.closeTime = Str(hours.value(u"closetime"));
  d.closeMinute = Str(hours.value(u"closetimeM"));
  // The logo is on unless the file sets it false.
  d.logo = root.value(u"logo").toBool(true);
  const QJsonObject pages = root.value(u"pages").toObject();
  d.termsPage = pages.value(u"terms").toString();
  d.privacyPage = pages.value(u"privacy").toString();
  for (const QJsonValue& v : root.value(u"categories").toArray()) {
    const QJsonObject o = v.toObject();
    CategoryItem c;
    c.num = Str(o.value(u"num"));
    c.name = Str(o.value(u"name"));
    // Optional category fields keep CategoryItem's defaults when the key is absent.
    if (o.contains(u"discount")) c.discount = Str(o.value(u"discount"));
    if (o.contains(u"saving")) c.saving = Str(o.value(u"saving"));
    if (o.contains(u"YN")) c.yn = Str(o.value(u"YN"));
    if (o.contains(u"foldYN")) c.foldYN = Str(o.value(u"foldYN"));
    d.categories.push_back(c);
  }
  for (const QJsonValue& v : root.value(u"menus").toArray()) {
    const QJsonObject o = v.toObject();
    MenuItem m;
    for (auto it = o.begin(); it != o.end(); ++it) {
      // num, picture and groups are taken out; every other key becomes a raw string tag through
      // Str.
      if (it.key() == u"num") m.num = Str(it.value());
      else if (it.key() == u"picture") m.picture = it.value().toBool(true);
      else if (it.key() == u"groups") {
        for (const QJsonValue& gv : it.value().toArray()) {
          const QJsonObject go = gv.toObject();
          OptionGroup g;
          if (go.contains(u"yn")) g.yn = Str(go.value(u"yn"));
          if (go.contains(u"nooption")) g.nooption = Str(go.value(u"nooption"));
          g.field = Str(go.value(u"field"));
          g.mincount = Str(go.value(u"mincount"));
          for (const QJsonValue& cv : go.value(u"choices").toArray()) {
            // Each choice is a [name, price] array; a missing element reads as an empty string.
            const QJsonArray pair = cv.toArray();
            g.choices.push_back({Str(pair.at(0)), Str(pair.at(1))});
          }
          m.groups.push_back(g);
        }
      } else {
        m.tags[it.key()] = Str(it.value());
      }
    }
    // Five groups is the limit because records carry only add1 to add5; one oversized menu fails
    // the whole load.
    if (m.groups.size() > 5) return fail(QStringLiteral("menu ") + m.num + QStringLiteral(" has more than five groups"));
    d.menus.push_back(m);
  }
  // The id is checked only after everything else parsed, so a file with good menus but no account
  // id still fails.
  if (d.id.isEmpty()) return fail(path + QStringLiteral(": no account id"));
  return d;
}

// Gives "성공\r\n번호[storeNo]번호\r\nstorename[name]storename\r\n".
QString LoginReply(const StoreData& d) {
  return QStringLiteral("성공\r\n") + Tagged(QStringLiteral("번호"), d.storeNo) + QStringLiteral("\r\n") +
         Tagged(QStringLiteral("storename"), d.storeName) + QStringLiteral("\r\n");
}

// Only switches present in the data are sent, in kSwitchTags order; unknown keys are dropped.
QString SwitchesReply(const StoreData& d) {
  QString t;
  for (const char16_t* tag : kSwitchTags) {
    const auto it = d.switches.find(QString::fromUtf16(tag));
    if (it != d.switches.end()) t += Tagged(it->first, it->second) + QStringLiteral("\r\n");
  }
  return t;
}

// 45 gives "45분", 120 gives "2시간", 135 gives "2시간 15분".
QString WaitingTimeText(int minutes) {
  if (minutes < 60) return QString::number(minutes) + QStringLiteral("분");
  QString t = QString::number(minutes / 60) + QStringLiteral("시간");
  if (minutes % 60) t += u' ' + QString::number(minutes % 60) + QStringLiteral("분");
  return t;
}

// Today's registrations add to the configured queue: 3 teams at 5 minutes give count 3 and time
// "15분".
QString WaitLoadReply(const StoreData& d, int registeredToday) {
  const int teams = d.waitingTeams + registeredToday;
  QString t = Tagged(QStringLiteral("count"), QString::number(teams)) + QStringLiteral("\r\n") +
              Tagged(QStringLiteral("time"), WaitingTimeText(teams * d.minutesPerTeam)) + QStringLiteral("\r\n");
  for (const char16_t* tag : kReceptionTags) {
    const auto it = d.reception.find(QString::fromUtf16(tag));
    if (it != d.reception.end()) t += Tagged(it->first, it->second) + QStringLiteral("\r\n");
  }
  return t;
}

// The four tags run together without separators, in the order opentime, closetime, opentimeM,
// closetimeM.
QString HoursReply(const StoreData& d) {
  return Tagged(QStringLiteral("opentime"), d.openTime) + Tagged(QStringLiteral("closetime"), d.closeTime) +
         Tagged(QStringLiteral("opentimeM"), d.openMinute) + Tagged(QStringLiteral("closetimeM"), d.closeMinute);
}

// Every field is written even when empty; only the category name is encoded.
QString CategoryReply(const StoreData& d) {
  QString t;
  for (const CategoryItem& c : d.categories) {
    // " YN[" with its blank: the kiosk finds the tag by it.
    t += QStringLiteral("<menubrr>") + Tagged(QStringLiteral("num"), c.num) + u' ' +
         Tagged(QStringLiteral("category"), QibEncodeAA(c.name)) + u' ' +
         Tagged(QStringLiteral("discount"), c.discount) + u' ' + Tagged(QStringLiteral("saving"), c.saving) + u' ' +
         Tagged(QStringLiteral("YN"), c.yn) + u' ' + Tagged(QStringLiteral("foldYN"), c.foldYN) +
         QStringLiteral("</menubrr>\r\n");
  }
  return t;
}

// Every table tag is written, each followed by a blank, the last included; reserve is only a size
// hint.
QString MenuRecordText(const MenuItem& m) {
  QString t;
  t.reserve(1500);
  for (const TagDefault& td : kMenuTags) {
    const QString tag = QString::fromUtf16(td.tag);
    QString value;
    // addN maps to group N-1, so add3 reads the third group; a menu with fewer groups writes an
    // empty tag.
    if (tag.startsWith(u"add") && tag.size() == 4) {
      const size_t g = size_t(tag[3].digitValue() - 1);
      if (g < m.groups.size()) value = GroupText(m.groups[g]);
    } else {
      value = m.Tag(tag);
      if (IsEncodedTag(tag)) value = QibEncodeAA(value);
    }
    t += Tagged(tag, value);
    t += u' ';
  }
  return t;
}

QString MenuReply(const StoreData& d, const QString& category) {
  QString t;
  for (const MenuItem& m : d.menus) {
    // The request is compared with the stored category text before any encoding.
    if (category != kAll && m.Tag(QStringLiteral("category")) != category) continue;
    t += QStringLiteral("<menubrr>") + MenuRecordText(m) + QStringLiteral("</menubrr>\r\n");
  }
  return t;
}

// Menus are grouped under their category in category order; a menu whose category matches no
// category name is left out, and the order counter restarts at 1 for each category.
QString DisplayCatalogueReply(const StoreData& d) {
  QString t = QStringLiteral("<menubrr>");
  for (const CategoryItem& c : d.categories) {
    if (c.name == kUncategorised) continue;
    t += QStringLiteral("\r\n<mainmenuname>") + QibEncodeAA(c.name) + QStringLiteral("</mainmenuname>");
    int order = 0;
    for (const MenuItem& m : d.menus) {
      if (m.Tag(QStringLiteral("category")) != c.name) continue;
      t += QStringLiteral("\r\n<submenuname>") + QibEncodeAA(m.Tag(QStringLiteral("title"))) +
           QStringLiteral(" !!!!") + m.Tag(QStringLiteral("price")) + QStringLiteral("@@@@ !1!!!") +
           m.Tag(QStringLiteral("soldoutYN")) + QStringLiteral("@1@@@ !2!!!") + m.num +
           QStringLiteral("@2@@@ !3!!!") + QibEncodeAA(m.Tag(QStringLiteral("infotext1"))) +
           QStringLiteral("@3@@@ !4!!!") + QString::number(++order) + QStringLiteral("@4@@@ !5!!!") +
           QibEncodeAA(m.Tag(QStringLiteral("infotext2"))) + QStringLiteral("@5@@@</submenuname>");
    }
  }
  return t + QStringLiteral("\r\n</menubrr>");
}

QByteArray DrawPicture(const QString& key, int width, int height) {
  // Colours from the key, so each menu gets its own tile.
  const uint32_t h = uint32_t(qHash(key, 0x5A17));
  // Each base channel lies between 80 and 207, taken from seven bits of the key's hash per
  // channel.
  const std::array<uint8_t, 3> base = {uint8_t(80 + (h & 0x7F)), uint8_t(80 + ((h >> 8) & 0x7F)),
                                       uint8_t(80 + ((h >> 16) & 0x7F))};
  QByteArray raw;
  // Each row is one filter byte plus three bytes per pixel: a width of 100 gives 301 bytes.
  raw.reserve(qsizetype(height) * (1 + width * 3));
  for (int y = 0; y < height; ++y) {
    raw.append('\0');  // filter: none
    for (int x = 0; x < width; ++x) {
      // A 4-pixel frame in grey 40 surrounds diagonal bands 12 pixels wide along x + y that
      // alternate between the base colour and a shifted one.
      const bool border = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      const bool stripe = ((x + y) / 12) % 2 == 0;
      for (uint8_t c : base) raw.append(char(border ? 40 : stripe ? c : uint8_t(c + 60)));
    }
  }
  // compressBound sizes the buffer for the worst case; it is cut to the real size after compress2.
  uLongf packedSize = compressBound(uLong(raw.size()));
  QByteArray packed(qsizetype(packedSize), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
            uLong(raw.size()), 6);
  packed.resize(qsizetype(packedSize));

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  Be32(ihdr, uint32_t(width));
  Be32(ihdr, uint32_t(height));
  ihdr.append(char(8));  // bit depth
  ihdr.append(char(2));  // colour type: RGB
  // Compression, filter and interlace methods are all zero, the only standard values apart from
  // interlacing.
  ihdr.append(char(0));
  ihdr.append(char(0));
  ihdr.append(char(0));
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

// Fields are looked for in the given order: with {Name, Phone}, "ID=a&PassWord=b&Name=c&Phone=d"
// gives ID a, PassWord b, Name c, Phone d. Values are not URL-decoded; a body not starting "ID="
// gives an empty map.
std::map<QString, QString> ParseFormBody(const QString& body, const std::vector<QString>& fields) {
  std::map<QString, QString> values;
  if (!body.startsWith(u"ID=")) return values;
  const QString pwMarker = QStringLiteral("&PassWord=");
  const qsizetype pw = body.indexOf(pwMarker, 3);
  if (pw < 0) {
    // With no password marker the whole remainder is the ID.
    values[QStringLiteral("ID")] = body.mid(3);
    return values;
  }
  values[QStringLiteral("ID")] = body.mid(3, pw - 3);
  // Each value runs up to the marker of the next expected field.
  QString name = QStringLiteral("PassWord");
  qsizetype start = pw + pwMarker.size();
  for (const QString& field : fields) {
    const QString marker = u'&' + field + u'=';
    const qsizetype at = body.indexOf(marker, start);
    // When a field's marker is missing, scanning stops: the rest of the body goes to the previous
    // name and later fields stay absent.
    if (at < 0) break;
    values[name] = body.mid(start, at - start);
    name = field;
    start = at + marker.size();
  }
  values[name] = body.mid(start);
  return values;
}

}  // namespace kiosk::store
