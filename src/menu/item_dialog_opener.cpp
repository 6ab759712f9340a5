/*
 * Keeps the process-wide item dialog opener, a pointer that starts at a do-nothing opener and
 * falls back to it when cleared.
 */
#include "menu/item_dialog_opener.h"

namespace kiosk {

namespace {
class NoDialog final : public ItemDialogOpener {
 public:
  void Open(const ItemDialogCall&, QString&) override {}
};
NoDialog g_none;
ItemDialogOpener* g_opener = &g_none;
}  // namespace

ItemDialogOpener& ItemDialogs() { return *g_opener; }
void SetItemDialogOpener(ItemDialogOpener* opener) { g_opener = opener ? opener : &g_none; }

}  // namespace kiosk
