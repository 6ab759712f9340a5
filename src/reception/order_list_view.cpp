/*
 * Turns drawing records into pixels. The measurer and the painter both build the font through
 * OrderListFontAt, so the widths and line heights used in layout match what is painted. The view
 * copies a drawing's texts and rules, paints the rules first with the texts over them, and reports
 * the y of each release.
 */
#include "reception/order_list_view.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "common/widgets/fonts.h"

namespace kiosk {

QFont OrderListFontAt(const QFont& base, int pointSize) {
  QFont f = base;
  f.setPixelSize(PointsToPixels(pointSize));
  return f;
}

double OrderFontMeasurer::Width(const QString& text, int pointSize) const {
  return QFontMetricsF(OrderListFontAt(base_, pointSize)).horizontalAdvance(text);
}

int OrderFontMeasurer::LineHeight(int pointSize) const {
  return QFontMetrics(OrderListFontAt(base_, pointSize)).height();
}

OrderListView::OrderListView(QWidget* parent) : PictureBox(parent) { setBackColor(Qt::white); }

void OrderListView::Show(const OrderDrawing& drawing) {
  texts_ = drawing.texts;
  rules_ = drawing.rules;
  update();
}

void OrderListView::paintEvent(QPaintEvent* event) {
  PictureBox::paintEvent(event);
  QPainter painter(this);
  for (const OrderRule& r : rules_) {
    painter.setPen(QPen(QColor(QRgb(r.colour)), 1, r.dotted ? Qt::DotLine : Qt::SolidLine));
    painter.drawLine(r.x1, r.y1, r.x2, r.y2);
  }
  for (const OrderText& t : texts_) {
    const QFont f = OrderListFontAt(font(), t.pointSize);
    painter.setFont(f);
    painter.setPen(QColor(QRgb(t.colour)));
    // Texts are placed by their top-left corner, so the baseline is moved down by the font's
    // ascent.
    painter.drawText(QPointF(t.x, t.y + QFontMetricsF(f).ascent()), t.text);
  }
}

// Every release scrolls, the one after a double tap's second press included.
void OrderListView::mouseReleaseEvent(QMouseEvent* event) {
  // Accepted so the release is not passed on to the parent widget.
  event->accept();
  emit released(event->position().y());
}

}  // namespace kiosk
