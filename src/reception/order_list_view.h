#pragma once
#include <QFont>
#include <vector>

#include "common/widgets/boxes.h"
#include "reception/order_list.h"

namespace kiosk {

// The list's font at a size in points: the face and weight of `base`, the size
// as whole pixels at 96 dots per inch.
QFont OrderListFontAt(const QFont& base, int pointSize);

// Measures with the list's own font.
class OrderFontMeasurer : public OrderTextMeasurer {
 public:
  explicit OrderFontMeasurer(QFont base) : base_(std::move(base)) {}
  double Width(const QString& text, int pointSize) const override;
  int LineHeight(int pointSize) const override;

 private:
  QFont base_;
};

// picList: the drawing surface of the order list, a picture box that keeps
// the last drawing and paints it over its back colour on every repaint. The
// scrolling moves the whole box inside its viewport. A release on the surface
// itself (a row takes its own touches) is reported in the list's own pixels.
class OrderListView : public PictureBox {
  Q_OBJECT
 public:
  explicit OrderListView(QWidget* parent = nullptr);

  // Replaces everything drawn.
  void Show(const OrderDrawing& drawing);
  const std::vector<OrderText>& Texts() const { return texts_; }
  const std::vector<OrderRule>& Rules() const { return rules_; }

 signals:
  void released(double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<OrderText> texts_;
  std::vector<OrderRule> rules_;
};

}  // namespace kiosk
