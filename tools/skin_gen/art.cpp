/*
 * Shared drawing helpers and the picture registry for the skin generator. Each window's Add
 * function appends to one list, and AllPictures sorts that list by file name. Render paints one
 * picture onto a white RGB32 canvas of its size, so any area the drawing leaves untouched comes
 * out white.
 */
#include "art.h"

#include <algorithm>

#include "common/widgets/fonts.h"

namespace skin {

QFont Gothic(int pixels, bool bold) { return kiosk::PixelFont(QStringLiteral("나눔고딕"), pixels, bold); }
QFont Rounded(int pixels, bool bold) { return kiosk::PixelFont(QStringLiteral("여기어때 잘난체"), pixels, bold); }

void Text(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& c, Qt::Alignment align) {
  p.setFont(font);
  p.setPen(c);
  p.drawText(r, int(align) | Qt::TextWordWrap, text);
}

void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& frame, qreal frameWidth) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(fill);
  if (frame.isValid() && frameWidth > 0) p.setPen(QPen(frame, frameWidth));
  else p.setPen(Qt::NoPen);
  // Half the pen width is taken off each side so the stroke lies inside r: a 2-pixel frame insets
  // by 1. With no valid frame the box fills r exactly.
  const qreal inset = frame.isValid() ? frameWidth / 2 : 0;
  p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

Registry AllPictures() {
  Registry all;
  AddLoginPictures(all);
  AddMainWindowPictures(all);
  AddAdminPictures(all);
  AddMenuPickerPictures(all);
  // Sorting by name makes the output order independent of the order the Add functions run in.
  std::sort(all.begin(), all.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
  return all;
}

QImage Render(const Picture& picture) {
  QImage image(picture.size, QImage::Format_RGB32);
  image.fill(colour::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  picture.draw(p, picture.size);
  return image;
}

}  // namespace skin
