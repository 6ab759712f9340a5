#pragma once
#include <QString>
#include <QStringList>

namespace kiosk {

// The picker's display catalogue. G.m_Categories holds the category names in
// reply order; G.m_DisplayMenus holds the entries, nine texts per entry laid
// end to end (entry e, row r at 9 * e + r), entries of one category together.
namespace 표시열 {
inline constexpr int EntryCategory = 0;
inline constexpr int EntryName = 1;
inline constexpr int EntryPrice = 2;
inline constexpr int EntryExtra1 = 3;
inline constexpr int EntryCode = 4;       // menu code, matched against MenuTable num
inline constexpr int EntryGroupCount = 5; // option groups of that menu, "0" to "5"
inline constexpr int EntryExtra3 = 6;
inline constexpr int EntryExtra5 = 7;
inline constexpr int EntryExtra4 = 8;
inline constexpr int Rows = 9;
}  // namespace 표시열

int DisplayEntryCount(const QStringList& table);
QString DisplayCell(const QStringList& table, int entry, int row);

// Reads a "/shop/menuloading3.php" reply into G.m_Categories and
// G.m_DisplayMenus. True also when the reply holds no catalogue (tables kept);
// false when an entry is malformed (tables kept as well: one bad entry drops
// the whole reply). The group counts come from m_MenuTable.
bool Parsing(const QString& reply);

// The same on given tables (what Parsing does, without the shared state).
bool ParseDisplayCatalogue(const QString& reply, QStringList& categories, QStringList& entries);

}  // namespace kiosk
