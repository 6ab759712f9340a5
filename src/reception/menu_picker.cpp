/*
 * Keeps one picker per layout in a function-local static, made on first request; installing a new
 * maker drops both, so the next request rebuilds them.
 */
#include "reception/menu_picker.h"

#include "common/state.h"

namespace kiosk {
namespace {

// Until a real picker is installed: every visit ends as a cancel.
class CancellingPicker final : public MenuPicker {
 public:
  void ShowModal() override { G.m_OrderSelected = false; }
};

struct Pickers {
  MenuPickerMaker maker;
  std::unique_ptr<MenuPicker> narrow, wide;
};

Pickers& State() {
  static Pickers p;
  return p;
}

}  // namespace

MenuPicker& MenuPickerFor(bool wide) {
  Pickers& p = State();
  std::unique_ptr<MenuPicker>& slot = wide ? p.wide : p.narrow;
  // A maker that is empty or returns nullptr falls through to the cancelling picker.
  if (!slot) slot = p.maker ? p.maker(wide) : nullptr;
  if (!slot) slot = std::make_unique<CancellingPicker>();
  return *slot;
}

void SetMenuPickerMaker(MenuPickerMaker maker) {
  Pickers& p = State();
  p.narrow.reset();
  p.wide.reset();
  p.maker = std::move(maker);
}

}  // namespace kiosk
