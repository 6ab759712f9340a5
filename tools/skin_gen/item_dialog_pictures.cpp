// The item dialogs' skins: the faces of the quantity buttons and commands
// lie exactly under the dialogs' touch areas (shared layout tables).
#include "art.h"
#include "menu/item_dialog_layout.h"

namespace skin {
namespace {

namespace L = kiosk::item_layout;

// Converts an integer layout box to a QRectF of the same position and size, so drawings line up
// with the dialog's touch areas.
QRectF R(const L::Box& b) { return {double(b.left), double(b.top), double(b.width), double(b.height)}; }

const QColor kGround(0xEF, 0xEF, 0xEF);  // the total band (the price cover matches it)

// A white box with a 2-pixel line frame, 3 pixels larger than the box on every side, so it
// encloses the box rather than lying inside it.
void Frame(QPainter& p, const L::Box& b) {
  RoundedBox(p, R(b).adjusted(-3, -3, 3, 3), 8, colour::white, colour::line, 2);
}

void RoundKey(QPainter& p, const L::Box& b, const QString& sign) {
  // A radius of half the width minus the 2-pixel inset turns a square box into a disc: a 50-wide
  // box gives a 46 x 46 face of radius 23. The sign is drawn 2 pixels higher.
  RoundedBox(p, R(b).adjusted(2, 2, -2, -2), b.width / 2.0 - 2, colour::accent);
  Text(p, R(b).adjusted(0, -2, 0, -2), sign, Gothic(30, true), colour::white);
}

void QuantityFrame(QPainter& p, const L::Box& minus, const L::Box& num, const L::Box& plus) {
  // One pill spans from 4 pixels left of minus to 4 pixels right of plus. It starts 4 above minus
  // and is 8 taller than the number box. With minus at 100 and plus at 250, 50 wide, the width is
  // 250 + 50 - 100 + 8 = 208.
  const QRectF all(minus.left - 4, minus.top - 4, plus.left + plus.width - minus.left + 8, num.height + 8);
  // Half the height as radius rounds both ends fully.
  RoundedBox(p, all, all.height() / 2, colour::paper, colour::line, 2);
  RoundKey(p, minus, QStringLiteral("−"));
  RoundKey(p, plus, QStringLiteral("+"));
}

void Command(QPainter& p, const L::Box& b, const QString& text, bool primary) {
  // A primary command is an unframed accent face with white text. Any other command is white with
  // a line frame and ink text.
  RoundedBox(p, R(b).adjusted(2, 2, -2, -2), 14, primary ? colour::accent : colour::white, primary ? QColor() : colour::line,
             2);
  Text(p, R(b), text, Rounded(28), primary ? colour::white : colour::ink);
}

// The face of the dialog without options. It draws an accent band, the photo frame, captions, the
// quantity pill, the total band and both commands, placed by the L::plain boxes or by fixed
// coordinates.
void Plain(QPainter& p, const QSize& s) {
  using namespace L::plain;
  p.fillRect(QRect(QPoint(0, 0), s), colour::white);
  p.fillRect(QRectF(0, 0, s.width(), 14), colour::accent);
  Frame(p, 메뉴사진);
  p.setPen(QPen(colour::line, 2));
  p.drawLine(QPointF(20, 208), QPointF(s.width() - 20, 208));
  Text(p, QRectF(20, 229, 90, 40), QStringLiteral("설명"), Gothic(18, true), colour::muted, Qt::AlignLeft | Qt::AlignTop);
  Text(p, QRectF(20, 354, 90, 61), QStringLiteral("가격"), Gothic(18, true), colour::muted, Qt::AlignLeft | Qt::AlignVCenter);
  Text(p, QRectF(340, 363, 115, 40), QStringLiteral("수량"), Gothic(18, true), colour::muted, Qt::AlignRight | Qt::AlignVCenter);
  QuantityFrame(p, minus, SetNum, plus);
  // The band is filled before its caption so the text lies on it.
  p.fillRect(R(cover1), kGround);
  Text(p, QRectF(cover1.left + 10, cover1.top, 100, cover1.height), QStringLiteral("합계"), Gothic(20, true),
       colour::ink, Qt::AlignLeft | Qt::AlignVCenter);
  // The unit sits 6 pixels to the right of the Total box, so the figure shown in that box ends
  // before it.
  Text(p, QRectF(Total.left + Total.width + 6, Total.top, 40, Total.height), QStringLiteral("원"), Gothic(22, true),
       colour::ink, Qt::AlignLeft | Qt::AlignVCenter);
  Command(p, cancel, QStringLiteral("취소"), false);
  Command(p, add, QStringLiteral("담기"), true);
}

void Arrow(QPainter& p, const L::Box& b, bool left) {
  // Inset 6 across and 10 down, the arrow's face is smaller than its touch box.
  RoundedBox(p, R(b).adjusted(6, 10, -6, -10), 10, colour::paper, colour::line, 2);
  Text(p, R(b), left ? QStringLiteral("◀") : QStringLiteral("▶"), Gothic(26, true), colour::accent);
}

// The options dialog's face. Besides the parts it shares with Plain, it adds a count badge, a
// framed option area with scroll arrows, and a total band at fixed coordinates instead of a cover
// box.
void Options(QPainter& p, const QSize& s) {
  using namespace L::options;
  p.fillRect(QRect(QPoint(0, 0), s), colour::white);
  p.fillRect(QRectF(0, 0, s.width(), 14), colour::accent);
  Frame(p, 메뉴사진);
  Text(p, QRectF(300, 202, 140, 32), QStringLiteral("옵션 그룹"), Gothic(20, true), colour::ink,
       Qt::AlignRight | Qt::AlignVCenter);
  // The badge is 2 pixels larger than lbl선택갯수 on every side.
  RoundedBox(p, R(lbl선택갯수).adjusted(-2, -2, 2, 2), 14, colour::accent);
  Text(p, QRectF(480, 202, 120, 32), QStringLiteral("개"), Gothic(20, true), colour::ink, Qt::AlignLeft | Qt::AlignVCenter);
  Frame(p, picBack);
  Arrow(p, scrollLeft, true);
  Arrow(p, scrollRight, false);
  Text(p, QRectF(150, 583, 85, 40), QStringLiteral("수량"), Gothic(18, true), colour::muted, Qt::AlignRight | Qt::AlignVCenter);
  QuantityFrame(p, minus, SetNum, plus);
  p.fillRect(QRectF(420, 578, 370, 64), kGround);
  Text(p, QRectF(430, 578, 100, 64), QStringLiteral("합계"), Gothic(20, true), colour::ink, Qt::AlignLeft | Qt::AlignVCenter);
  Text(p, QRectF(Total.left + Total.width + 4, Total.top, 40, Total.height), QStringLiteral("원"), Gothic(22, true),
       colour::ink, Qt::AlignLeft | Qt::AlignVCenter);
  Command(p, cancel, QStringLiteral("취소"), false);
  Command(p, add, QStringLiteral("담기"), true);
}

}  // namespace

void AddItemDialogPictures(Registry& pictures) {
  // Each size is taken from the layout's window box, so the picture matches the dialog it lies
  // under.
  pictures.push_back({QStringLiteral("0504.gif"), QSize(L::plain::window.width, L::plain::window.height), Plain});
  pictures.push_back({QStringLiteral("0505.gif"), QSize(L::options::window.width, L::options::window.height), Options});
}

}  // namespace skin
