#pragma once
#include <QPixmap>
#include <QString>

class QWidget;

namespace kiosk {

// What a tile touch hands to an item dialog.
struct ItemDialogCall {
  bool withOptions = false;  // the menu has option groups (frmMenuSelectSubB), else frmMenuSelectSubA
  QString m_SRL;             // the tile's menu code
  QString m_메뉴IDX;         // the m_MenuTable row of the menu, decimal digits
  QWidget* picker = nullptr; // the picker that opens it (position, cart)
  QPixmap placeholder;       // the picker's placeholder menu picture
};

// Opens the item dialog modally and returns once it has closed. An add
// appends the dialog's line to cart (the picker's m_SELECTED) with
// AppendCartLine; cancel and time-out leave cart alone.
class ItemDialogOpener {
 public:
  virtual ~ItemDialogOpener() = default;
  virtual void Open(const ItemDialogCall& call, QString& cart) = 0;
};

// The installed opener; by default one that opens nothing and returns at once.
ItemDialogOpener& ItemDialogs();
// nullptr restores the default. The caller keeps ownership.
void SetItemDialogOpener(ItemDialogOpener* opener);

}  // namespace kiosk
