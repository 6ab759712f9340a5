// The main kiosk window's pictures in both layouts: the 11 button pictures
// (b003a to b006a for the 1024 x 768 keys) and the screen skins. Sizes come
// from the window's layout tables, so a picture always fits its control.
#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>

#include "art.h"
#include "common/widgets/fonts.h"
#include "main_window/main_layout.h"

namespace skin {

using kiosk::Geo;
using kiosk::MainLayout;

namespace {

// The house colours, and a few darker grounds for the information area.
const QColor kAccent = colour::accent;
const QColor kAccentDark = colour::accentDark;
const QColor kInfoBack = colour::ink;
const QColor kInfoCard(0x3E, 0x34, 0x2B);
const QColor kInfoLine(0x55, 0x49, 0x3E);
const QColor kOrderBack(0x24, 0x1D, 0x17);
const QColor kGold(0xFF, 0xD5, 0x00);
const QColor kGoldDark(0xE0, 0xB8, 0x00);
// The guest screens' ground: white, as the staff corner's white hot spot on
// the start screen.
const QColor kGuestBack = colour::white;
const QColor kCardBorder = colour::line;
const QColor kText = colour::ink;
const QColor kSoftText = colour::muted;
const QColor kLightText(0xE6, 0xDC, 0xD2);
const QColor kWhite = colour::white;

QFont Heading(int px) { return Rounded(px, true); }
QFont Body(int px, bool bold = false) { return Gothic(px, bold); }

QRectF R(const Geo& g) { return {g.left, g.top, g.width, g.height}; }

void Card(QPainter& p, const QRectF& r, const QColor& fill, double radius, const QColor& border = QColor()) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(border.isValid() ? QPen(border, 2) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
  p.restore();
}

// A raised face: a darker lip below the top face.
void RaisedFace(QPainter& p, int w, int h, const QColor& corner, const QColor& face, const QColor& lip,
                const QColor& border, double radius, bool pressed) {
  p.fillRect(0, 0, w, h, corner);
  const double inset = 3;
  if (pressed) {
    Card(p, QRectF(inset, inset + 3, w - 2 * inset, h - 2 * inset - 3), face, radius, border);
  } else {
    Card(p, QRectF(inset, inset + 4, w - 2 * inset, h - 2 * inset - 4), lip, radius);
    Card(p, QRectF(inset, inset, w - 2 * inset, h - 2 * inset - 4), face, radius, border);
  }
}

// --- Buttons ----------------------------------------------------------------

void StartButton(QPainter& p, int w, int h, bool pressed, bool blinkFace) {
  const QColor face = blinkFace ? kGold : (pressed ? kAccentDark : kAccent);
  const QColor ink = blinkFace ? kText : kWhite;
  const QColor accent = blinkFace ? kAccent : QColor(0xFF, 0xEB, 0xD9);
  RaisedFace(p, w, h, kGuestBack, face, blinkFace ? kGoldDark : kAccentDark.darker(130), QColor(), 36, pressed);
  const double shift = pressed ? 3 : 0;
  // A touch mark: rings around a dot.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(w / 2.0, 92 + shift);
  p.setBrush(Qt::NoBrush);
  for (int r : {44, 30}) {
    p.setPen(QPen(accent, r == 44 ? 3 : 5));
    p.drawEllipse(c, r, r);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawEllipse(c, 14, 14);
  p.restore();
  Text(p, QRectF(0, 150 + shift, w, 80), QStringLiteral("대기 접수"), Heading(64), ink);
  Text(p, QRectF(0, 234 + shift, w, 40), QStringLiteral("여기를 눌러 시작하세요"), Body(26, true), accent);
}

void KeyFace(QPainter& p, int w, int h, bool wide, bool pressed) {
  if (wide) {
    RaisedFace(p, w, h, kGuestBack, pressed ? kGoldDark : kGold, kGoldDark.darker(115), QColor(), 18, pressed);
  } else {
    RaisedFace(p, w, h, kGuestBack, pressed ? QColor(0xE3, 0xE7, 0xEE) : kWhite, QColor(0xC4, 0xCA, 0xD6),
               kCardBorder, 18, pressed);
  }
}

void WideButton(QPainter& p, int w, int h, const QString& caption, const QColor& corner, bool pressed) {
  RaisedFace(p, w, h, corner, pressed ? kAccentDark : kAccent, kAccentDark.darker(130), QColor(), 20, pressed);
  Text(p, QRectF(0, pressed ? 3 : 0, w, h - 4), caption, Heading(40), kWhite);
}

// --- Screens ----------------------------------------------------------------

// The window's background: the information area on the left with the captions
// of the waiting figures, the guest area's colour on the right.
void Background(QPainter& p, const MainLayout& l) {
  const int w = l.window.width, h = l.window.height;
  const int split = int(l.picFrameMenu.width);
  p.fillRect(0, 0, w, h, kGuestBack);
  p.fillRect(0, 0, split, h, kInfoBack);

  const QRectF teams = R(l.lbl현재대기팀수0);
  const QRectF minutes = R(l.lbl예상대기시간0);
  // A card behind both figures.
  Card(p, QRectF(20, teams.top() - 62, split - 40, minutes.bottom() - teams.top() + 82), kInfoCard, 24);
  Text(p, QRectF(20, teams.top() - 54, split - 40, 44), QStringLiteral("현재 대기팀"), Heading(32), kLightText);
  // Units beside the figures, on the figures' base line (the labels put
  // their text at the top).
  Text(p, QRectF(teams.right() + 4, teams.top() + 56, 70, 60), QStringLiteral("팀"), Heading(40), kWhite,
       Qt::AlignLeft | Qt::AlignBottom);
  // Divider between the two figures.
  p.fillRect(QRectF(50, (teams.bottom() + minutes.top()) / 2 - 1, split - 100, 2), kInfoLine);
  Text(p, QRectF(30, minutes.top(), minutes.left() - 36, minutes.height()), QStringLiteral("예상 대기시간"),
       Heading(28), kLightText, Qt::AlignRight | Qt::AlignVCenter);
  Text(p, QRectF(minutes.right() + 4, minutes.top() + 16, 60, 60), QStringLiteral("분"), Heading(40), kWhite,
       Qt::AlignLeft | Qt::AlignBottom);
}

// A white card on the information area's colour, from top to bottom.
void InfoCard(QPainter& p, int w, int h, double top, double bottom) {
  p.fillRect(0, 0, w, h, kInfoBack);
  Card(p, QRectF(2, top, w - 4, bottom - top), kWhite, 22);
}

// The gap between the store-name card and the guidance card below it, at
// the top of the guidance panel.
constexpr double kCardGap = 14;

// The guidance card: its text is centred in the panel.
void GuidanceCard(QPainter& p, int w, int h) { InfoCard(p, w, h, kCardGap, h - 2); }

// The store-name card. The window centres the name in the whole panel, on
// one line or two, and the guidance panel lies over the panel's lower edge:
// the card ends above it, and it greets only in the band that a name on
// two lines leaves free at its top (none in the 1024 x 768 layout).
void NameCard(QPainter& p, const MainLayout& l) {
  const int w = int(l.ssp상호2.width), h = int(l.ssp상호2.height);
  const double shown = l.ssp안내멘트.top - l.ssp상호2.top;  // rows above the guidance panel
  InfoCard(p, w, h, 2, std::min<double>(h, shown) - 2);
  const kiosk::LookFont& f = kiosk::Looks().storeName2.font;
  const QFont name = kiosk::PixelFont(QString::fromUtf16(f.face), f.PixelSize(), f.bold);
  const double band = (h - 2.0 * QFontMetrics(name).lineSpacing()) / 2;
  if (band < 22) return;
  Text(p, QRectF(2, 4, w - 4, band - 9), QStringLiteral("어서 오세요"), Body(16, true), kSoftText);
  p.fillRect(QRectF(w / 2.0 - 30, band - 5, 60, 2), kAccent);
}

void PlainFill(QPainter& p, int w, int h, const QColor& c) { p.fillRect(0, 0, w, h, c); }

void OrderPanel(QPainter& p, const MainLayout& l) {
  const int w = int(l.picFrameMenu.width), h = int(l.picFrameMenu.height);
  p.fillRect(0, 0, w, h, kOrderBack);
  Text(p, QRectF(24, 14, w - 48, 58), QStringLiteral("주문 내역"), Heading(34), kWhite,
       Qt::AlignLeft | Qt::AlignVCenter);
  p.fillRect(QRectF(24, 74, 60, 5), kGold);
  // Frame around the list.
  Card(p, R(l.picBack).adjusted(-2, -2, 2, 2), kWhite, 6);

  // Total.
  Card(p, R(l.picCover0), QColor(0x2D, 0x24, 0x1D).lighter(120), 14);
  Text(p, R(l.picCover0).adjusted(16, 0, 0, 0), QStringLiteral("합계"), Body(22, true), kLightText,
       Qt::AlignLeft | Qt::AlignVCenter);

  // The menu button's face.
  const QRectF menu = R(l.lbl메뉴추가);
  Card(p, menu.adjusted(0, 4, 0, 0), kGoldDark.darker(115), 16);
  Card(p, menu.adjusted(0, 0, 0, -4), kGold, 16);
  Text(p, menu.adjusted(0, 0, 0, -4), QStringLiteral("+ 메뉴 추가"), Heading(24), kText);

  // Captions of the waiting figures.
  const QRectF teams = R(l.lbl현재대기팀수1), minutes = R(l.lbl예상대기시간1);
  const double capTop = teams.top() - 40;
  Text(p, QRectF(teams.left() + 10, capTop, 200, 34), QStringLiteral("현재 대기팀"), Body(22, true), kLightText,
       Qt::AlignLeft | Qt::AlignVCenter);
  Text(p, QRectF(minutes.left() + 20, capTop, 220, 34), QStringLiteral("예상 대기시간"), Body(22, true), kLightText,
       Qt::AlignLeft | Qt::AlignVCenter);
  Text(p, QRectF(teams.right() + 2, teams.top() + 10, 44, 60), QStringLiteral("팀"), Heading(34), kWhite,
       Qt::AlignLeft | Qt::AlignBottom);
  Text(p, QRectF(minutes.right() + 4, minutes.top() + 10, 44, 60), QStringLiteral("분"), Heading(34), kWhite,
       Qt::AlignLeft | Qt::AlignBottom);
}

void KeypadNote(QPainter& p, int w, int h) {
  p.fillRect(0, 0, w, h, kGuestBack);
  // Right-aligned: the links of the 1024 x 768 layout lie over the left part.
  Text(p, QRectF(240, 0, w - 244, h / 2.0), QStringLiteral("입력하신 번호로"), Body(20, true), kSoftText,
       Qt::AlignRight | Qt::AlignVCenter);
  Text(p, QRectF(200, h / 2.0, w - 204, h / 2.0), QStringLiteral("입장 순서를 알려드려요"), Body(20, true),
       kSoftText, Qt::AlignRight | Qt::AlignVCenter);
}

void KeypadHeading(QPainter& p, int w, int h) {
  p.fillRect(0, 0, w, h, kGuestBack);
  p.fillRect(QRectF(0, 6, 6, h - 12), kAccent);
  Text(p, QRectF(16, 0, w - 16, h), QStringLiteral("대기 접수를 시작합니다"), Heading(28), kAccent,
       Qt::AlignLeft | Qt::AlignVCenter);
}

void CounterPanel(QPainter& p, int w, int h, const std::vector<std::pair<QString, double>>& rows) {
  p.fillRect(0, 0, w, h, kGuestBack);
  Card(p, QRectF(2, 2, w - 4, h - 4), kWhite, 24, kCardBorder);
  for (size_t i = 0; i < rows.size(); ++i) {
    Text(p, QRectF(24, rows[i].second, 180, 66), rows[i].first, Heading(38), kText,
         Qt::AlignLeft | Qt::AlignVCenter);
    if (i > 0) p.fillRect(QRectF(24, (rows[i - 1].second + 66 + rows[i].second) / 2, w - 48, 2), kCardBorder);
  }
}

void CompletionPanel(QPainter& p, const MainLayout& l) {
  const int w = int(l.picFrame3.width), h = int(l.picFrame3.height);
  p.fillRect(0, 0, w, h, kWhite);
  // The title reads a success, a wait or a failure: the panel marks none.
  p.fillRect(0, 0, w, 14, kAccent);
  const QRectF count = R(l.lblCount);
  Text(p, QRectF(count.right() + 6, count.top(), w - count.right() - 16, count.height()),
       QStringLiteral("초 후 처음 화면으로 돌아갑니다"), Body(24, true), kSoftText, Qt::AlignLeft | Qt::AlignVCenter);
}

void ClosedScreen(QPainter& p, const MainLayout& l) {
  const int w = l.window.width, h = l.window.height;
  p.fillRect(0, 0, w, h, kInfoBack);
  const QRectF band = R(l.lb영업시간);
  const double cx = band.center().x();
  // A moon.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF m(cx, band.top() - 250);
  QPainterPath moon;
  moon.addEllipse(m, 52, 52);
  QPainterPath bite;
  bite.addEllipse(m + QPointF(26, -18), 46, 46);
  p.fillPath(moon.subtracted(bite), kGold);
  p.restore();
  Text(p, QRectF(cx - 480, band.top() - 170, 960, 80), QStringLiteral("지금은 접수 시간이 아닙니다"), Heading(60),
       kWhite);
  Text(p, QRectF(cx - 480, band.top() - 84, 960, 50), QStringLiteral("영업시간에 다시 찾아 주세요"), Body(32, true),
       kLightText);
  Card(p, band.adjusted(-6, -6, 6, 6), kGold, 12);
  Text(p, QRectF(cx - 480, band.bottom() + 40, 960, 44), QStringLiteral("이용에 불편을 드려 죄송합니다"),
       Body(26), kLightText);
}

void NoticeScreen(QPainter& p, const MainLayout& l) {
  const int w = l.window.width, h = l.window.height;
  p.fillRect(0, 0, w, h, kWhite);
  p.fillRect(0, 0, w, 18, kAccent);
  p.fillRect(0, h - 18, w, 18, kAccent);
  const double cx = w / 2.0, cy = h / 2.0;
  // A door with an arrow going in.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(cx, cy - 170);
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  p.drawEllipse(c, 110, 110);
  p.setBrush(kAccent);
  p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 62, 62, 124), 6, 6);
  p.setPen(QPen(kAccent, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(c + QPointF(-70, 0), c + QPointF(-22, 0));
  p.drawPolyline(QPolygonF({c + QPointF(-44, -24), c + QPointF(-20, 0), c + QPointF(-44, 24)}));
  p.restore();
  Text(p, QRectF(0, cy - 20, w, 90), QStringLiteral("지금은 대기 없이"), Heading(72), kAccent);
  Text(p, QRectF(0, cy + 70, w, 90), QStringLiteral("바로 입장하실 수 있습니다"), Heading(72), kAccent);
  Text(p, QRectF(0, cy + 190, w, 50), QStringLiteral("접수하지 않으셔도 됩니다. 매장 안으로 들어오세요."),
       Body(32, true), kSoftText);
}

}  // namespace

void AddMainWindowPictures(Registry& v) {
  const MainLayout& big = kiosk::Layout1080x960();
  const MainLayout& small = kiosk::Layout1024x768();
  auto add = [&v](QString file, int w, int h, std::function<void(QPainter&)> paint) {
    v.push_back({std::move(file), QSize(w, h), [paint](QPainter& p, const QSize&) { paint(p); }});
  };
  auto size = [](const Geo& g) { return std::pair<int, int>(int(g.width), int(g.height)); };

  // Buttons. The start button, submit and OK carry their captions; the keys
  // get theirs from the panel.
  const auto [sw, sh] = size(big.BTN0);
  add(QStringLiteral("b001.gif"), sw, sh, [=](QPainter& p) { StartButton(p, sw, sh, false, false); });
  add(QStringLiteral("b002.gif"), sw, sh, [=](QPainter& p) { StartButton(p, sw, sh, true, false); });
  add(QStringLiteral("b011.gif"), sw, sh, [=](QPainter& p) { StartButton(p, sw, sh, false, true); });
  for (const MainLayout* l : {&big, &small}) {
    const QString a = l == &small ? QStringLiteral("a") : QString();
    const int kw = l->keySize.width, kh = l->keySize.height;
    const int ww = l->wideKeySize.width, wh = l->wideKeySize.height;
    add(QStringLiteral("b003%1.gif").arg(a), kw, kh, [=](QPainter& p) { KeyFace(p, kw, kh, false, false); });
    add(QStringLiteral("b004%1.gif").arg(a), kw, kh, [=](QPainter& p) { KeyFace(p, kw, kh, false, true); });
    add(QStringLiteral("b005%1.gif").arg(a), ww, wh, [=](QPainter& p) { KeyFace(p, ww, wh, true, false); });
    add(QStringLiteral("b006%1.gif").arg(a), ww, wh, [=](QPainter& p) { KeyFace(p, ww, wh, true, true); });
  }
  const auto [uw, uh] = size(big.BTN3_0);
  add(QStringLiteral("b007.gif"), uw, uh,
      [=](QPainter& p) { WideButton(p, uw, uh, QStringLiteral("접수하기"), kGuestBack, false); });
  add(QStringLiteral("b008.gif"), uw, uh,
      [=](QPainter& p) { WideButton(p, uw, uh, QStringLiteral("접수하기"), kGuestBack, true); });
  const auto [ow, oh] = size(big.BTN3_1);
  add(QStringLiteral("b009.gif"), ow, oh,
      [=](QPainter& p) { WideButton(p, ow, oh, QStringLiteral("확인"), kWhite, false); });
  add(QStringLiteral("b010.gif"), ow, oh,
      [=](QPainter& p) { WideButton(p, ow, oh, QStringLiteral("확인"), kWhite, true); });

  // Screen skins of each layout.
  for (const MainLayout* l : {&big, &small}) {
    const bool isBig = l == &big;
    add(isBig ? QStringLiteral("0101a.gif") : QStringLiteral("0101.gif"), l->window.width, l->window.height,
        [l](QPainter& p) { Background(p, *l); });
    const auto [nw, nh] = size(l->ssp상호2);
    add(isBig ? QStringLiteral("0101c1.gif") : QStringLiteral("0101b1.gif"), nw, nh,
        [l](QPainter& p) { NameCard(p, *l); });
    const auto [gw, gh] = size(l->ssp안내멘트);
    add(isBig ? QStringLiteral("0101c2.gif") : QStringLiteral("0101b2.gif"), gw, gh,
        [=](QPainter& p) { GuidanceCard(p, gw, gh); });
    add(isBig ? QStringLiteral("0104z.gif") : QStringLiteral("0104.gif"), int(l->picFrameMenu.width),
        int(l->picFrameMenu.height), [l](QPainter& p) { OrderPanel(p, *l); });
    add(isBig ? QStringLiteral("0105a2.gif") : QStringLiteral("0105a1.gif"), l->window.width, l->window.height,
        [l](QPainter& p) { ClosedScreen(p, *l); });
    add(isBig ? QStringLiteral("0105b2.gif") : QStringLiteral("0105b1.gif"), l->window.width, l->window.height,
        [l](QPainter& p) { NoticeScreen(p, *l); });
  }
  // The same in both layouts.
  add(QStringLiteral("0101d.gif"), big.picLogoSize.width, big.picLogoSize.height,
      [](QPainter& p) { PlainFill(p, 100, 75, kGuestBack); });
  add(QStringLiteral("0102.gif"), int(big.picBackCMD0.width), int(big.picBackCMD0.height),
      [](QPainter& p) { PlainFill(p, 160, 80, kGuestBack); });
  const auto [aw, ah] = size(big.Image1_0);
  add(QStringLiteral("0104a.gif"), aw, ah, [=](QPainter& p) { KeypadNote(p, aw, ah); });
  const auto [bw, bh] = size(big.Image1_2);
  add(QStringLiteral("0104b.gif"), bw, bh, [=](QPainter& p) { KeypadHeading(p, bw, bh); });
  const auto [cw, ch] = size(big.counterPanel);
  const std::array<Geo, kiosk::kCounterButtonCount>& k = big.CMD3;
  add(QStringLiteral("0104c0.gif"), cw, ch,
      [=](QPainter& p) { CounterPanel(p, cw, ch, {{QStringLiteral("총인원"), k[0].top}}); });
  add(QStringLiteral("0104c1.gif"), cw, ch, [=](QPainter& p) {
    CounterPanel(p, cw, ch, {{QStringLiteral("남자"), k[3].top}, {QStringLiteral("여자"), k[6].top}});
  });
  add(QStringLiteral("0104c2.gif"), cw, ch, [=](QPainter& p) {
    CounterPanel(p, cw, ch, {{QStringLiteral("성인"), k[9].top}, {QStringLiteral("아동"), k[12].top}});
  });
  add(QStringLiteral("0104d.gif"), int(big.picFrame3.width), int(big.picFrame3.height),
      [l = &big](QPainter& p) { CompletionPanel(p, *l); });
}

}  // namespace skin
