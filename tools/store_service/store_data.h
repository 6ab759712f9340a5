#pragma once
#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// The demo store that the local store service answers from, and the reply
// texts of its pages (before they are encoded for the wire).
namespace kiosk::store {

struct OptionChoice {
  QString name;
  QString price;
};

struct OptionGroup {
  QString yn = QStringLiteral("Y");
  QString nooption = QStringLiteral("N");
  QString field;     // group title
  QString mincount;  // least number of choices
  std::vector<OptionChoice> choices;
};

struct MenuItem {
  QString num;
  // Reply tags of the menu record by name (title, price, category, printtext,
  // infotext1, ...); a tag not given goes out with its default.
  std::map<QString, QString> tags;
  std::vector<OptionGroup> groups;  // at most five
  bool picture = true;              // the service holds a picture for it
  QString Tag(const QString& name) const;
};

struct CategoryItem {
  QString num;
  QString name;
  QString discount = QStringLiteral("0");
  QString saving = QStringLiteral("0");
  QString yn = QStringLiteral("Y");
  QString foldYN = QStringLiteral("N");
};

struct StoreData {
  QString id, password, storeNo, storeName;
  // The six switches by tag; a switch left out is not sent.
  std::map<QString, QString> switches;
  // Reception settings of /program/WaitLoad.php by tag (persontypes,
  // waitnotpersonuseYN, WaitMenu, WaitTableCount, waitText, WaitSCM).
  std::map<QString, QString> reception;
  int waitingTeams = 0;    // teams waiting before today's registrations
  int minutesPerTeam = 5;  // expected wait per waiting team
  QString openTime, openMinute, closeTime, closeMinute;
  std::vector<CategoryItem> categories;
  std::vector<MenuItem> menus;
  bool logo = true;
  QString termsPage, privacyPage;  // HTML of /details/Info1.php and Info2.php
};

// Reads a store data file (JSON, UTF-8). std::nullopt and error set when it
// cannot be read.
std::optional<StoreData> LoadStoreData(const QString& path, QString* error = nullptr);
// The demo store file shipped in the repository.
QString DemoStoreDataFile();
// A large catalogue for benchmarks in place of d's own: `menus` menus over
// twelve categories, each with three option groups of eight choices in all.
void UseGeneratedCatalogue(StoreData& d, int menus);
// The same menus, as many in each category as given, in that order
// ({20, 12, 8, 8}: four tabs of 20, 12, 8 and 8 menus).
void UseGeneratedCatalogue(StoreData& d, const std::vector<int>& menusPerCategory);

// Pictures from a folder of picture files, in place of the drawn ones. The
// logo is the file named "logo" (any extension); a menu gets the file named
// by its code ("101.jpg" for menu 101, "007.png" for 007); every other menu
// that has a picture gets one of the folder's other files, in name order
// (by code point) dealt out over those menus in catalogue order, and again
// from the first when they run out. A kiosk's own menu_img folder thus
// comes back as it was downloaded. Hidden files and folders are passed
// over; a menu without a picture (picture false) gets none. No file is read
// here: only names.
struct PictureFiles {
  QString logo;                         // "" when the folder holds none
  std::map<QString, QString> menus;     // menu code -> file path
};
PictureFiles AssignPictures(const StoreData& d, const QString& folder);

// Reply texts. Names pass through the service's escape tokens.
QString LoginReply(const StoreData& d);
QString SwitchesReply(const StoreData& d);
QString WaitLoadReply(const StoreData& d, int registeredToday);
QString HoursReply(const StoreData& d);
QString CategoryReply(const StoreData& d);
// category "전체" gives every menu.
QString MenuReply(const StoreData& d, const QString& category);
QString DisplayCatalogueReply(const StoreData& d);
// "X시간 Y분" / "Y분" for a number of minutes.
QString WaitingTimeText(int minutes);

// One menu record of the menu catalogue reply, without the record markers.
QString MenuRecordText(const MenuItem& m);

// A PNG picture drawn for a key (a menu code, or the logo): a coloured tile
// with stripes, the same bytes for the same key and size.
QByteArray DrawPicture(const QString& key, int width, int height);

// Splits a raw form body ("ID=..&PassWord=..&f1=..&f2=..") by the fields it
// is expected to hold, in order, so a password with "&" still reads whole.
// Keys "ID", "PassWord" and each field; a field whose marker is missing is absent.
std::map<QString, QString> ParseFormBody(const QString& body, const std::vector<QString>& fields);

}  // namespace kiosk::store
