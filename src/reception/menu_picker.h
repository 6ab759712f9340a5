#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace kiosk {

// What the main window needs of a menu picker. The opener sets
// m_FirstActivated, then m_SELECTED (the cart), then shows it modally; the
// showing returns once the picker has hidden itself, having set
// m_OrderSelected and, on a hand-back, m_OrderCart.
class MenuPicker {
 public:
  virtual ~MenuPicker() = default;
  bool m_FirstActivated = false;
  QString m_SELECTED;
  virtual void ShowModal() = 0;
};

// The picker of a layout (wide: 1080 x 960), made on first use and kept for
// the rest of the run.
MenuPicker& MenuPickerFor(bool wide);

// Who makes the pickers; an empty maker restores the built-in one, which
// returns at once as a cancel. Pickers already made are dropped.
using MenuPickerMaker = std::function<std::unique_ptr<MenuPicker>(bool wide)>;
void SetMenuPickerMaker(MenuPickerMaker maker);

}  // namespace kiosk
