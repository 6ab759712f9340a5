/*
 * The shared menu catalogue and category list that the menu code reads.
 */
#include "menu/menu_table.h"

namespace kiosk {

MenuTable m_MenuTable;
CategoryTable m_CategoryTable;

}  // namespace kiosk
