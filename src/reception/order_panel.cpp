/*
 * Connects the list surface and the per-row buttons to the shared cart G.m_OrderCart, which each
 * edit rewrites before it redraws. Draw_Order hides all rows, lays the cart out through
 * LayOutOrder with the list's own font, then moves, fills and shows one row per drawn line.
 * Quantity steps and deletions go through the cart helpers, which return nothing on failure and
 * leave the cart untouched. A release on the list scrolls it and redraws.
 */
#include "reception/order_panel.h"

#include <QObject>

#include "common/state.h"
#include "main_window/frm_main.h"
#include "reception/cart_ops.h"

namespace kiosk {

OrderPanel::OrderPanel(const OrderPanelControls& controls) : c_(controls) {
  // The connection's context is the list itself, so it ends when the list is destroyed.
  QObject::connect(c_.picList, &OrderListView::released, c_.picList, [this](double y) { picList_MouseUp(y); });
}

void OrderPanel::ConnectRow(int i) {
  if (i < 0 || i >= kOrderRowCount) return;
  const size_t n = size_t(i);
  for (TouchLabel* step : {(*c_.SetNum_Sub)[n], (*c_.SetNum_Add)[n]}) {
    if (!step) continue;
    step->setCountsDoubleTap(true);
    QObject::connect(step, &TouchControl::pressed, step, [step] { step->setBackColor(QColor(QRgb(kRowStepPressed))); });
    QObject::connect(step, &TouchControl::released, step, [step] { step->setBackColor(QColor(QRgb(kRowStepNormal))); });
  }
  if (TouchLabel* sub = (*c_.SetNum_Sub)[n])
    QObject::connect(sub, &TouchControl::clicked, sub, [this, i] { SetNum_Sub_Click(i); });
  if (TouchLabel* add = (*c_.SetNum_Add)[n])
    QObject::connect(add, &TouchControl::clicked, add, [this, i] { SetNum_Add_Click(i); });
  if (TouchLabel* del = (*c_.Set_Delete)[n]) {
    del->setCountsDoubleTap(false);
    QObject::connect(del, &TouchControl::clicked, del, [this, i] { Set_Delete_Click(i); });
  }
}

int OrderPanel::RowCount() const {
  int n = 0;
  while (n < kOrderRowCount && (*c_.SetNum_Frame)[size_t(n)] && (*c_.SetNum)[size_t(n)]) ++n;
  return n;
}

bool OrderPanel::Draw_Order() {
  // Hidden first so rows of lines that are no longer drawn, such as after a delete, stay out of
  // view.
  for (PictureBox* row : *c_.SetNum_Frame)
    if (row) row->hide();

  const int rows = RowCount();
  const OrderFontMeasurer measurer(c_.picList->font());
  OrderListInput in;
  in.cart = G.m_OrderCart;
  in.sep = G.m_CartSep;
  in.hidePrices = G.m_HidePrices;
  in.listWidth = c_.picList->width();
  // Every row is taken to have row 0's height.
  in.rowHeight = rows > 0 ? (*c_.SetNum_Frame)[0]->height() : 0;
  in.rowCount = rows;
  in.measurer = &measurer;
  const OrderDrawing d = LayOutOrder(in);

  c_.picList->Show(d);
  // Rows are placed even on an incomplete drawing, for the lines laid out before it stopped.
  for (const OrderRowBinding& b : d.rows) {
    PictureBox* row = (*c_.SetNum_Frame)[size_t(b.row)];
    TouchLabel* quantity = (*c_.SetNum)[size_t(b.row)];
    row->move(row->x(), b.top);
    quantity->setCaption(b.quantity);
    SetTag(quantity, b.unitPrice);
    row->show();
  }
  if (!d.complete) return false;
  c_.picList->resize(c_.picList->width(), d.listHeight);
  c_.lbl주문금액->setCaption(d.total);
  return true;
}

bool OrderPanel::ReGen_Order(int i) {
  if (i < 0 || i >= RowCount()) return false;
  const TouchLabel* quantity = (*c_.SetNum)[size_t(i)];
  const std::optional<QString> cart =
      RewriteCartLine(G.m_OrderCart, i, quantity->caption(), Tag(quantity), G.m_CartSep);
  if (!cart) return false;
  G.m_OrderCart = *cart;
  return true;
}

void OrderPanel::Set_Delete_Click(int i) {
  const std::optional<QString> cart = RemoveCartLine(G.m_OrderCart, i, G.m_CartSep);
  if (!cart) return;
  G.m_OrderCart = *cart;
  Draw_Order();
  // When the shorter list no longer fills the viewport, it is moved back to the top and drawn
  // again.
  if (c_.picList->height() < c_.picBack->height()) {
    c_.picList->move(c_.picList->x(), 0);
    Draw_Order();
  }
}

void OrderPanel::StepQuantity(int i, int step) {
  if (i < 0 || i >= RowCount()) return;
  TouchLabel* quantity = (*c_.SetNum)[size_t(i)];
  const std::optional<int32_t> q = SteppedQuantity(quantity->caption(), step);
  // A quantity the step cannot produce leaves both the row and the cart unchanged.
  if (!q) return;
  quantity->setCaption(QString::number(*q));
  // A failed rewrite still redraws: the row shows the cart's quantity again.
  ReGen_Order(i);
  Draw_Order();
}

void OrderPanel::SetNum_Sub_Click(int i) { StepQuantity(i, -1); }
void OrderPanel::SetNum_Add_Click(int i) { StepQuantity(i, +1); }

void OrderPanel::Scroll_Order(int direction) {
  const int top = ScrolledTop(c_.picList->y(), direction, c_.picList->height(), c_.picBack->height());
  c_.picList->move(c_.picList->x(), top);
  if (c_.picList->y() != 0) Draw_Order();
}

void OrderPanel::picList_MouseUp(double y) {
  const int top = c_.picList->y();
  Scroll_Order(ReleaseDirection(top, y, c_.picBack->height()));
  if (c_.picList->y() != top) Draw_Order();
}

}  // namespace kiosk
