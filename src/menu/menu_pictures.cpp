/*
 * Lists the menu pictures to decode before their first draw and hands them to PrefetchPicture.
 * MenuPicturesAhead walks m_MenuTable twice, first at tile size and then at dialog size, adding up
 * DrawnBytes until kPrefetchCap. PrefetchMenuPictures decodes the whole list; PrefetchMenuPicture
 * decodes only the entries whose path matches one code, so its caller keeps a list from
 * MenuPicturesAhead to pass in.
 */
#include "menu/menu_pictures.h"

#include <QDir>

#include "common/state.h"
#include "common/widgets/picture_requests.h"
#include "menu/item_dialog_layout.h"
#include "menu/menu_table.h"
#include "menu/picker_layout.h"
#include "menu/picker_logic.h"

namespace kiosk {
namespace {

// The static_assert keeps both item dialogs drawing at one size, so a single decoded size serves
// either of them.
constexpr QSize kDialogPicture(item_layout::plain::메뉴사진.width, item_layout::plain::메뉴사진.height);
static_assert(item_layout::options::메뉴사진.width == kDialogPicture.width() &&
              item_layout::options::메뉴사진.height == kDialogPicture.height());

// Empty when MenuPictureName rejects the code, which makes callers skip it.
QString PicturePath(const QString& code) {
  const QString name = MenuPictureName(code);
  return name.isEmpty() ? QString() : QDir(G.m_MenuImagePath).filePath(name);
}

}  // namespace

std::vector<PictureUse> MenuPicturesAhead() {
  std::vector<PictureUse> ahead;
  int64_t bytes = 0;
  for (const QSize size : {kTilePicture, kDialogPicture}) {
    for (int row = 0; row < m_MenuTable.RowCount(); ++row) {
      if (m_MenuTable.Cell(row, 메뉴열::category) == u"분류없음") continue;
      const QString path = PicturePath(m_MenuTable.Cell(row, 메뉴열::num));
      if (path.isEmpty()) continue;
      bytes += DrawnBytes(size);
      // The first entry that would pass the cap ends the whole list, dialog pass included; within
      // one pass every entry has the same size.
      if (bytes > kPrefetchCap) return ahead;
      ahead.push_back({path, size, false});
    }
  }
  return ahead;
}

void PrefetchMenuPictures() {
  for (const PictureUse& use : MenuPicturesAhead()) PrefetchPicture(use);
}

// Matches by path, so one code can prefetch two entries (tile and dialog); a code not in ahead
// does nothing.
void PrefetchMenuPicture(const QString& code, const std::vector<PictureUse>& ahead) {
  const QString path = PicturePath(code);
  for (const PictureUse& use : ahead)
    if (use.path == path) PrefetchPicture(use);
}

}  // namespace kiosk
