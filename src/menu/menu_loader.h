#pragma once
#include <QString>

#include "menu/menu_table.h"

namespace kiosk {

// Posts "/Admin/menuloading1.php" for category ("전체" for all) and rebuilds
// m_MenuTable from the reply. True when it ran to its end, records or not.
// A request that got no status-200 reply and no record keeps the previous
// table, so a passing outage does not leave the kiosk without a catalogue.
bool Read_메뉴(const QString& category);

// Posts "/Admin/categoryloading.php" and rebuilds m_CategoryTable, as above.
bool Read_대분류_전체();

// The parsers behind them: the whole table from one reply, in time linear in
// the reply's length. records: the number of records when already counted.
MenuTable ParseMenuReply(const QString& reply, qsizetype records = 0);
CategoryTable ParseCategoryReply(const QString& reply);

}  // namespace kiosk
