#pragma once
#include <array>

#include "common/widgets/boxes.h"
#include "common/widgets/touch.h"
#include "reception/order_list.h"
#include "reception/order_list_view.h"

namespace kiosk {

// The order panel's controls, owned by the main window. The row arrays are
// read at each use, so rows built after the panel are seen; a row that does
// not exist is nullptr and has no cart line drawn beside it.
struct OrderPanelControls {
  PictureBox* picBack = nullptr;    // the list's viewport
  OrderListView* picList = nullptr;  // scrolled by its Top
  TouchLabel* lbl주문금액 = nullptr;  // the total
  const std::array<PictureBox*, kOrderRowCount>* SetNum_Frame = nullptr;
  const std::array<TouchLabel*, kOrderRowCount>* SetNum_Sub = nullptr;
  const std::array<TouchLabel*, kOrderRowCount>* SetNum = nullptr;  // quantity; its tag the unit price
  const std::array<TouchLabel*, kOrderRowCount>* SetNum_Add = nullptr;
  const std::array<TouchLabel*, kOrderRowCount>* Set_Delete = nullptr;
};

// The cart list of the main window: draws m_OrderCart and edits it from the
// rows' buttons; the list scrolls by a page on every release on it.
class OrderPanel {
 public:
  explicit OrderPanel(const OrderPanelControls& controls);

  // Connects row i's buttons (once the row exists): "-" and "+" count the
  // second tap of a double tap, "x" does not.
  void ConnectRow(int i);

  // Draws the cart; false when the drawing ended early (the list's height
  // and the total then keep their previous values).
  bool Draw_Order();
  // Rewrites line i's item part from row i; false leaves the cart as it was.
  bool ReGen_Order(int i);
  void Set_Delete_Click(int i);
  void SetNum_Sub_Click(int i);
  void SetNum_Add_Click(int i);
  void Scroll_Order(int direction);
  void picList_MouseUp(double y);

 private:
  void StepQuantity(int i, int step);
  // Rows that exist, from row 0 on.
  int RowCount() const;

  OrderPanelControls c_;
};

// The grey of a pressed "-" or "+", and their normal background.
inline constexpr uint32_t kRowStepPressed = 0x808080;
inline constexpr uint32_t kRowStepNormal = 0xCECECE;

}  // namespace kiosk
