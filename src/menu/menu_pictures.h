#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "common/pictures/picture_cache.h"

namespace kiosk {

// The most the menu pictures decoded ahead of their first draw may take: a
// part of what the decoded pictures hold, so that what guests open beyond
// them leaves room, and a catalogue larger than that never has its pictures
// decoded ahead again and again.
inline constexpr int64_t kPrefetchCap = int64_t(24) << 20;

// The menu pictures of m_MenuTable that are decoded ahead: at the sizes a
// tile and an item dialog draw them, every tile's first in the catalogue's
// order, then the dialogs', as many as kPrefetchCap takes.
std::vector<PictureUse> MenuPicturesAhead();

// Decodes them (those on disk and not decoded yet).
void PrefetchMenuPictures();

// The same for one menu's picture, which the download has just written,
// when it is one of `ahead`.
void PrefetchMenuPicture(const QString& code, const std::vector<PictureUse>& ahead);

}  // namespace kiosk
