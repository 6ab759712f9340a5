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

constexpr QSize kDialogPicture(item_layout::plain::메뉴사진.width, item_layout::plain::메뉴사진.height);
static_assert(item_layout::options::메뉴사진.width == kDialogPicture.width() &&
              item_layout::options::메뉴사진.height == kDialogPicture.height());

void Prefetch(const QString& code, QSize size) {
  const QString name = MenuPictureName(code);
  if (!name.isEmpty()) PrefetchPicture({QDir(G.m_MenuImagePath).filePath(name), size, false});
}

}  // namespace

void PrefetchMenuPictures() {
  for (const QSize size : {kTilePicture, kDialogPicture})
    for (int row = 0; row < m_MenuTable.RowCount(); ++row)
      if (m_MenuTable.Cell(row, 메뉴열::category) != u"분류없음") Prefetch(m_MenuTable.Cell(row, 메뉴열::num), size);
}

void PrefetchMenuPicture(const QString& code) {
  for (const QSize size : {kTilePicture, kDialogPicture}) Prefetch(code, size);
}

}  // namespace kiosk
