#pragma once
#include <QString>

namespace kiosk {

// Decodes the menu pictures of m_MenuTable ahead of their first draw, at
// the sizes a tile and an item dialog draw them: every tile's first, in the
// catalogue's order, then the dialogs', as many as the pictures decoded
// ahead may take (see PrefetchPicture). Missing files are passed over.
void PrefetchMenuPictures();

// The same for one menu's picture (the download has just written it).
void PrefetchMenuPicture(const QString& code);

}  // namespace kiosk
