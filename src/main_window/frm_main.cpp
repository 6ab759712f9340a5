/*
 * Builds and runs the kiosk's main window: a fixed tree of screens, keys, counters and order rows
 * that takes its looks from the design tables and its geometry from a screen layout. The
 * constructor creates the controls, wires the timers and the order panel, applies the looks and
 * the default layout, lets the caller attach its handlers, then runs Form_Load once. Init_Form
 * puts the window back on its first screen and can run again for each new guest. Both methods run
 * numbered steps through Steps, while loading of settings, loading of opening hours and timer
 * ticks go out through optional hook functions. One window at a time is reached through MainForm,
 * which builds it on first use.
 */
#include "main_window/frm_main.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "common/errors.h"
#include "common/ini.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "common/widgets/picture_requests.h"
#include "common/widgets/pictures.h"
#include "main_window/reset_rules.h"
#include "reception/guest_road.h"

namespace kiosk {

namespace {

// A guarded pointer: it turns null when the window is deleted by any path, and MainFormLoaded
// relies on that.
QPointer<MainWindow>& Instance() {
  static QPointer<MainWindow> w;
  return w;
}

// Takes the design colour's RGB and forces full alpha, so a design value never yields a
// see-through colour.
QColor ToQColor(const DesignColor& c) { return QColor(QRgb(0xFF000000u | ResolvedRgb(c))); }

Qt::Alignment ToAlignment(TextAlign a) {
  // Center breaks out of the switch to the shared return, and any value not listed ends there as
  // well, giving full centring.
  switch (a) {
    case TextAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Center: break;
  }
  return Qt::AlignCenter;
}

QFont FontOf(const LookFont& f) { return PixelFont(QString::fromUtf16(f.face), f.PixelSize(), f.bold); }

// Applies only what the design sets. An empty caption or a Default text colour leaves the panel's
// own value. A Default or Container back colour also leaves the panel's own, while a Transparent
// back drops the background.
void ApplyLook(Panel3D* p, const DesignLook& look) {
  if (!p) return;
  if (look.caption[0] != u'\0') p->setCaption(QString::fromUtf16(look.caption));
  p->setFont(FontOf(look.font));
  if (look.text.kind != DesignColor::Kind::Default) p->setForeColor(ToQColor(look.text));
  if (look.back.kind == DesignColor::Kind::Transparent) {
    p->setTransparent(true);
  } else if (look.back.kind != DesignColor::Kind::Default && look.back.kind != DesignColor::Kind::Container) {
    p->setBackColor(ToQColor(look.back));
  }
  p->setAlignment(ToAlignment(look.align));
}

// Labels put their text at the top, panels in the middle.
Qt::Alignment LabelAlignment(TextAlign a) {
  switch (a) {
    case TextAlign::Left: return Qt::AlignLeft | Qt::AlignTop;
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignTop;
    case TextAlign::Center: break;
  }
  return Qt::AlignHCenter | Qt::AlignTop;
}

// Unlike a panel, a label becomes opaque for every back kind except Transparent and Default,
// Container included, and then takes that colour.
void ApplyLook(TouchLabel* t, const DesignLook& look) {
  if (!t) return;
  if (look.caption[0] != u'\0') t->setCaption(QString::fromUtf16(look.caption));
  t->setFont(FontOf(look.font));
  if (look.text.kind != DesignColor::Kind::Default) t->setForeColor(ToQColor(look.text));
  const bool opaque = look.back.kind != DesignColor::Kind::Transparent && look.back.kind != DesignColor::Kind::Default;
  t->setOpaque(opaque);
  if (opaque) t->setBackColor(ToQColor(look.back));
  t->setAlignment(LabelAlignment(look.align));
}

void Place(QWidget* w, const Geo& g) {
  if (!w) return;
  // Design geometry is converted to pixels first; setGeometry then places the widget in its
  // parent's coordinates.
  const PixelRect r = ToPixels(g);
  w->setGeometry(r.left, r.top, r.width, r.height);
}

// The home button's face: a cross on white.
QPixmap CrossPicture(const QSize& size) {
  QPixmap pic(size);
  pic.fill(Qt::white);
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), 5, Qt::SolidLine, Qt::RoundCap));
  const QPointF c(size.width() / 2.0, size.height() / 2.0);
  // The arms reach 28% of the shorter side from the centre. For the 80 x 60 home face, d = 16.8,
  // so one stroke runs from (23.2, 13.2) to (56.8, 46.8) and the other crosses it.
  const double d = qMin(size.width(), size.height()) * 0.28;
  p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
  p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
  return pic;
}

// The seating question's face: a framed card on the screen's ground.
QPixmap SeatingCard(const QSize& size, const QColor& ground) {
  QPixmap pic(size);
  pic.fill(ground);
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xD9, 0xD0, 0xC7), 2));
  p.setBrush(Qt::white);
  // Inset by one pixel so the two-pixel outline stays inside the picture.
  p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 18, 18);
  return pic;
}

constexpr int kBlinkMs = 600;
constexpr int kFileNotFound = eno::FileNotFound;

}  // namespace

// ---- ShapeBox

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ShapeBox::setLineColor(const QColor& c) {
  line_ = c;
  update();
}

void ShapeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(line_);
  // The rectangle is shrunk by one on the right and bottom because an outline of the full rect()
  // would put those two edges outside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The tag lives in a dynamic property of the widget, so any control can carry one. A null control
// reads as an empty tag, and setting a tag on it does nothing.
QString Tag(const QWidget* control) { return control ? control->property("kioskTag").toString() : QString(); }
void SetTag(QWidget* control, const QString& tag) {
  if (control) control->setProperty("kioskTag", tag);
}

// ---- MainWindow

MainWindow::MainWindow(const std::function<void(MainWindow&)>& attach) : layout_(&Layout1024x768()) {
  // Order matters here. The controls must exist before the order panel takes their addresses and
  // before looks and layout reach them. The caller's attach runs before Form_Load so its hooks are
  // in place for Load_Setting and the opening-hours load.
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("frmMain"));
  setBackColor(QColor(0x2D, 0x24, 0x1D));
  // Refresh every 15 s and the closer every 1 s. The refresh timer is started only by the first
  // Form_Activate.
  Timer_Refresh.setInterval(15000);
  Timer_Closer.setInterval(1000);
  blink_.setInterval(kBlinkMs);
  QObject::connect(&Timer_Refresh, &QTimer::timeout, this, [this] { Timer_Refresh_Timer(); });
  QObject::connect(&Timer_Closer, &QTimer::timeout, this, [this] { Timer_Closer_Timer(); });
  QObject::connect(&blink_, &QTimer::timeout, this, [this] { BlinkTick(); });
  BuildControls();
  WireStaffCorners();
  OrderPanelControls order;
  order.picBack = picBack;
  order.picList = picList;
  order.lbl주문금액 = lbl주문금액;
  // The row arrays are passed by address, so rows that CreateCartRow adds later are reached
  // through the same arrays. Only row 0 exists now, so only row 0 is connected here.
  order.SetNum_Frame = &SetNum_Frame;
  order.SetNum_Sub = &SetNum_Sub;
  order.SetNum = &SetNum;
  order.SetNum_Add = &SetNum_Add;
  order.Set_Delete = &Set_Delete;
  orderPanel_ = std::make_unique<OrderPanel>(order);
  orderPanel_->ConnectRow(0);
  ApplyDesignLooks();
  ApplyLayout(Layout1024x768());
  if (attach) attach(*this);
  Form_Load();
}

MainWindow::~MainWindow() = default;

// The design: every control with its container. Creation order is the
// stacking order inside each container (later ones lie on top).
void MainWindow::BuildControls() {
  // Information area, under everything else of the window. The guidance
  // lies over the store name where the two meet; the cover over the
  // expected-time figure it hides.
  ssp상호2 = new Panel3D(this);
  ssp안내멘트 = new Panel3D(this);
  lbl현재대기팀수[0] = new TouchLabel(this);
  lbl예상대기시간[0] = new TouchLabel(this);
  ssp예상대기시간_커버 = new Panel3D(this);
  // Panels default to a raised bevel; these information panels are drawn flat.
  for (Panel3D* p : {ssp상호2, ssp안내멘트, ssp예상대기시간_커버}) p->setBevel(Panel3D::Bevel::None);

  // Order panel over the information area, then the guest screens, then the
  // full-window overlays (their order is the layout's, see ApplyLayout).
  picFrameMenu = new PictureBox(this);
  // Every screen frame starts hidden; Init_Form shows the first screen.
  for (size_t i = 0; i < picFrame.size(); ++i) {
    picFrame[i] = new PictureBox(this);
    picFrame[i]->hide();
  }
  picFrameMenu->hide();

  // Start screen. The name panel and the logo lie over the staff corner:
  // in the 1024 x 768 layout they reach over its lower edge, below its hot
  // spots.
  PictureBox* start = picFrame[0];
  picBackCMD[0] = new PictureBox(start);
  ssp상호 = new Panel3D(start);
  ssp상호->setBevel(Panel3D::Bevel::None);
  imp상호 = new ImageBox(start);
  BTN[0] = new Panel3D(start);
  picLogo = new ImageBox(start);

  // Keypad screen: pictures under the display, keys, then the staff corner
  // and the two links on top so they stay touchable where the display
  // reaches under them.
  PictureBox* keypad = picFrame[1];
  Image1[2] = new ImageBox(keypad);
  Image1[0] = new ImageBox(keypad);
  lblPhone[0] = new Panel3D(keypad);
  lblPhoneA[0] = new TouchLabel(lblPhone[0]);
  // The hint lets taps through to the display.
  lblPhoneA[0]->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (int i = 0; i < kKeyCount; ++i) BTN2[size_t(i)] = new Panel3D(keypad);
  picBackCMD[1] = new PictureBox(keypad);
  lbl이용약관 = new TouchLabel(keypad);
  lbl개인정보 = new TouchLabel(keypad);

  for (size_t k = 0; k < 2; ++k) {
    lblConfig[k] = new TouchLabel(picBackCMD[k]);
    lblTerminate[k] = new TouchLabel(picBackCMD[k]);
  }

  // Party-size screen: the counter panels share one place; the seating
  // question lies below them.
  PictureBox* party = picFrame[2];
  lbl고객수T = new TouchLabel(party);
  lblPhone[1] = new Panel3D(party);
  for (int k = 0; k < 3; ++k) picFrame2[size_t(k)] = new PictureBox(party);
  picFrame2[3] = new PictureBox(party);
  // Panel by button index: buttons 0..2 go on counter panel 0, buttons 3..8 on panel 1, and the
  // rest on panel 2.
  for (int i = 0; i < kCounterButtonCount; ++i) CMD3[size_t(i)] = new Panel3D(picFrame2[size_t(i < 3 ? 0 : i < 9 ? 1 : 2)]);
  // The two choices share a bare holder of the panel's size: an option clears
  // every touch control beside it in its container, the prompt included.
  seatingChoices_ = new QWidget(picFrame2[3]);
  opt합셕[0] = new Option3D(seatingChoices_);
  opt합셕[1] = new Option3D(seatingChoices_);
  lbl합석 = new TouchLabel(picFrame2[3]);
  BTN3[0] = new Panel3D(party);
  CMD[2] = new Panel3D(party);

  // Completion overlay.
  picFrame3 = new PictureBox(picFrame[3]);
  lblWaitTitle = new TouchLabel(picFrame3);
  lblWaitSCM = new Panel3D(picFrame3);
  lblWaitSCM->setBevel(Panel3D::Bevel::None);
  lblCount = new TouchLabel(picFrame3);
  BTN3[1] = new Panel3D(picFrame3);

  // Closed screen and notice overlay.
  lb영업시간 = new TouchLabel(picFrame[4]);
  lblTerminate[2] = new TouchLabel(picFrame[4]);
  lblTerminate[3] = new TouchLabel(picFrame[6]);

  // Order panel: the cart list's viewport and the first quantity row; the
  // other rows are built by the construction.
  picBack = new PictureBox(picFrameMenu);
  picList = new OrderListView(picBack);
  SetNum_Frame[0] = new PictureBox(picList);
  SetNum_Sub[0] = new TouchLabel(SetNum_Frame[0]);
  SetNum_Border[0] = new ShapeBox(SetNum_Frame[0]);
  SetNum[0] = new TouchLabel(SetNum_Frame[0]);
  SetNum_Add[0] = new TouchLabel(SetNum_Frame[0]);
  Set_Delete[0] = new TouchLabel(SetNum_Frame[0]);
  picCover[0] = new PictureBox(picFrameMenu);
  lbl주문금액 = new TouchLabel(picFrameMenu);
  lbl메뉴추가 = new TouchLabel(picFrameMenu);
  lbl예상대기시간[1] = new TouchLabel(picFrameMenu);
  lbl현재대기팀수[1] = new TouchLabel(picFrameMenu);

  // The keys and the large buttons are drawn flat; Init_Form gives them their pictures.
  for (Panel3D* p : BTN2) p->setBevel(Panel3D::Bevel::None);
  for (Panel3D* p : {BTN[0], BTN3[0], BTN3[1], CMD[2]}) p->setBevel(Panel3D::Bevel::None);

  // Object names as the rest of the program and the tests know them.
  auto name = [](QObject* o, const QString& n) {
    if (o) o->setObjectName(n);
  };
  for (size_t i = 0; i < picFrame.size(); ++i) name(picFrame[i], QStringLiteral("picFrame(%1)").arg(i));
  for (size_t i = 0; i < picFrame2.size(); ++i) name(picFrame2[i], QStringLiteral("picFrame2(%1)").arg(i));
  for (size_t i = 0; i < BTN2.size(); ++i) name(BTN2[i], QStringLiteral("BTN2(%1)").arg(i));
  for (size_t i = 0; i < CMD3.size(); ++i) name(CMD3[i], QStringLiteral("CMD3(%1)").arg(i));
  name(picFrameMenu, QStringLiteral("picFrameMenu"));
  name(BTN[0], QStringLiteral("BTN(0)"));
  name(BTN3[0], QStringLiteral("BTN3(0)"));
  name(BTN3[1], QStringLiteral("BTN3(1)"));
  name(CMD[2], QStringLiteral("CMD(2)"));
  name(picList, QStringLiteral("picList"));
}

void MainWindow::ApplyDesignLooks() {
  const MainLooks& k = Looks();
  // Keys 0..9 share the digit look and take their own number as caption; keys 10..14 each have a
  // look of their own.
  for (int i = 0; i < kKeyCount; ++i) {
    Panel3D* key = BTN2[size_t(i)];
    if (i <= 9) {
      ApplyLook(key, k.keyDigit);
      key->setCaption(QString::number(i));
    }
  }
  ApplyLook(BTN2[10], k.keyBack);
  ApplyLook(BTN2[11], k.key010);
  ApplyLook(BTN2[12], k.keyClear);
  ApplyLook(BTN2[13], k.keySubmit);
  ApplyLook(BTN2[14], k.keyNext);
  for (int i = 0; i < kCounterButtonCount; ++i) {
    Panel3D* b = CMD3[size_t(i)];
    // Counter buttons come in threes: minus, plus, count. For example, i = 4 gives 4 % 3 = 1, a
    // "+", and i = 5 is a count shown inset. The first three buttons use the step look of the
    // total.
    if (i % 3 == 2) {
      ApplyLook(b, k.counterCount);
      b->setBevel(Panel3D::Bevel::Inset);
    } else {
      ApplyLook(b, i < 3 ? k.counterStepTotal : k.counterStep);
      b->setCaption(i % 3 == 0 ? QStringLiteral("-") : QStringLiteral("+"));
    }
  }
  for (Panel3D* p : lblPhone) {
    ApplyLook(p, k.phone);
    p->setBevel(Panel3D::Bevel::None);
  }
  ApplyLook(lblPhoneA[0], k.phoneHint);
  ApplyLook(lbl고객수T, k.partyTitle);
  ApplyLook(lblWaitTitle, k.waitTitle);
  ApplyLook(lblWaitSCM, k.waitMessage);
  ApplyLook(lblCount, k.countdown);
  ApplyLook(lb영업시간, k.openingHours);
  ApplyLook(lbl현재대기팀수[0], k.waitTeams0);
  ApplyLook(lbl예상대기시간[0], k.waitMinutes0);
  ApplyLook(lbl현재대기팀수[1], k.waitFigures1);
  ApplyLook(lbl예상대기시간[1], k.waitFigures1);
  ApplyLook(lbl주문금액, k.orderTotal);
  picCover[0]->setBackColor(ToQColor(k.orderCoverBack));
  ApplyLook(ssp상호, k.storeName);
  ApplyLook(ssp상호2, k.storeName2);
  ApplyLook(ssp예상대기시간_커버, k.storeNameCover);
  ApplyLook(ssp안내멘트, k.guidance);
  picList->setFont(FontOf(k.cartList.font));
  picList->setBackColor(ToQColor(k.cartList.back));
  picBack->setBackColor(ToQColor(k.cartList.back));
  ApplyLook(SetNum_Sub[0], k.rowStep);
  SetNum_Sub[0]->setCaption(QStringLiteral("-"));
  ApplyLook(SetNum_Add[0], k.rowStep);
  SetNum_Add[0]->setCaption(QStringLiteral("+"));
  ApplyLook(SetNum[0], k.rowQuantity);
  ApplyLook(Set_Delete[0], k.rowDelete);
  SetNum_Border[0]->setLineColor(ToQColor(k.rowBorderLine));
  SetNum_Frame[0]->setBackColor(ToQColor(k.cartList.back));
  ApplyLook(lbl개인정보, k.privacyLink);
  ApplyLook(lbl이용약관, k.termsLink);
  // Runs after ApplyLook, so the bottom alignment and the underline replace what the design gave.
  for (TouchLabel* link : {lbl개인정보, lbl이용약관}) {
    link->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
  }

  // Colours of the guest area and the overlays.
  const QColor guest = ToQColor(k.guestAreaBack);
  for (int i = 0; i < 3; ++i) picFrame[size_t(i)]->setBackColor(guest);
  picFrame[3]->setBackColor(QColor(0x40, 0x40, 0x40));
  picFrame[4]->setBackColor(QColor(0x2D, 0x24, 0x1D));
  picFrame[5]->setBackColor(QColor(0x40, 0x40, 0x40));
  picFrame[6]->setBackColor(Qt::white);
  picFrame3->setBackColor(Qt::white);
  picFrameMenu->setBackColor(QColor(0x24, 0x1D, 0x17));
  // All four counter panels become white first, then the seating panel alone takes the guest
  // colour; ApplyLayout uses that colour as the ground of its card picture.
  for (PictureBox* p : picFrame2) p->setBackColor(Qt::white);
  picFrame2[3]->setBackColor(guest);

  // Pictures of the window's design.
  CMD[2]->setBackColor(ToQColor(k.homeBack));
  CMD[2]->setPicture(CrossPicture(QSize(80, 60)));
  const QStringList seating{QStringLiteral("합석 가능"), QStringLiteral("합석 안 함")};
  for (size_t i = 0; i < opt합셕.size(); ++i) {
    opt합셕[i]->setCaption(seating[qsizetype(i)]);
    opt합셕[i]->setFont(PixelFont(QString::fromUtf16(글꼴::잘난체), 30, true));
    opt합셕[i]->setForeColor(ToQColor(Bgr(0x723716)));
    opt합셕[i]->setBackColor(ToQColor(k.seatingBack));
  }
  lbl합석->setFont(PixelFont(QString::fromUtf16(글꼴::마포), 26, true));
  lbl합석->setForeColor(QColor(0x2E, 0x2E, 0x2E));
  lbl합석->setAlignment(Qt::AlignCenter);
  lbl메뉴추가->setToolTip(QString());
  // These hot spots draw nothing, so the picture behind them shows through. Form_Load later makes
  // lblConfig[0] opaque white.
  for (TouchLabel* hot : {lblConfig[0], lblConfig[1], lblTerminate[0], lblTerminate[1], lblTerminate[2],
                          lblTerminate[3], lbl메뉴추가})
    hot->setOpaque(false);
}

void MainWindow::PlaceWindow(const MainLayout& l) {
  setFixedSize(l.window.width, l.window.height);
  // With no primary screen, a rectangle of the window's own size at 0, 0 is used.
  QRect screen(0, 0, l.window.width, l.window.height);
  if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
  const WindowOrigin o =
      WindowPlace(l, G.m_UseDualMonitor, G.m_LeftO, G.m_TopO, screen.width(), screen.height());
  // With two monitors, WindowPlace's origin is used as it is; otherwise it is taken relative to
  // the primary screen's top-left.
  move(G.m_UseDualMonitor ? QPoint(o.left, o.top) : QPoint(screen.x() + o.left, screen.y() + o.top));
}

// Checks only for a regular file in the skin folder; Skin itself goes through the picture cache.
bool MainWindow::SkinExists(const QString& file) const {
  return QFileInfo(QDir(G.m_SkinPath).filePath(file)).isFile();
}

QPixmap MainWindow::Skin(const QString& file) const { return SkinPicture(QDir(G.m_SkinPath).filePath(file)); }

QPixmap MainWindow::SkinPicture(const QString& path) const {
  const QFileInfo info(path);
  // Decoded pictures are cached per path and reused while the file's modification time and size
  // both match. Any change decodes the file again and replaces the entry.
  auto it = decoded_.find(path);
  if (it != decoded_.end() && it->second.modified == info.lastModified() && it->second.size == info.size())
    return it->second.picture;
  QPixmap picture = LoadPicture(path);
  decoded_[path] = {info.lastModified(), info.size(), picture};
  return picture;
}

void MainWindow::LoadButtonPictures(const QStringList& files) {
  // The list is cleared first, so a raise part way through leaves only the pictures before the
  // missing file.
  imgBtn_.clear();
  for (const QString& f : files) {
    const QString path = QDir(G.m_SkinPath).filePath(f);
    // No existence test: a missing button picture is an error of the caller.
    if (!QFileInfo(path).isFile()) Raise(kFileNotFound, QStringLiteral("File not found: ") + f);
    imgBtn_.push_back(SkinPicture(path));
  }
}

const QPixmap& MainWindow::imgBtn(int number) const {
  // Numbers are 1-based: 1 reads the first picture, and 0 or any number above the loaded count
  // raises a subscript error.
  if (number < 1 || number > int(imgBtn_.size()))
    Raise(eno::Subscript, QStringLiteral("Index out of bounds"));
  return imgBtn_[size_t(number - 1)];
}

void MainWindow::CreateCartRow(int i) {
  // Row 0 is built with the window and is never made here. An index out of range or a row that
  // already exists is left alone, so repeated calls add nothing.
  if (i <= 0 || i >= kCartRows || SetNum_Frame[size_t(i)]) return;
  const size_t n = size_t(i);
  PictureBox* frame = new PictureBox(picList);
  SetNum_Frame[n] = frame;
  frame->setGeometry(SetNum_Frame[0]->geometry());
  frame->setBackColor(SetNum_Frame[0]->backColor());
  frame->setObjectName(QStringLiteral("SetNum_Frame(%1)").arg(i));
  // Each copy takes the geometry, font, caption, opacity and back colour of row 0's label, with
  // centred top alignment.
  auto copyLabel = [frame](TouchLabel* from) {
    auto* to = new TouchLabel(frame);
    to->setGeometry(from->geometry());
    to->setFont(from->font());
    to->setCaption(from->caption());
    to->setOpaque(from->opaque());
    to->setBackColor(from->backColor());
    to->setAlignment(LabelAlignment(TextAlign::Center));
    return to;
  };
  // Children in the stacking order of row 0.
  SetNum_Sub[n] = copyLabel(SetNum_Sub[0]);
  SetNum_Border[n] = new ShapeBox(frame);
  SetNum_Border[n]->setGeometry(SetNum_Border[0]->geometry());
  SetNum_Border[n]->setLineColor(SetNum_Border[0]->lineColor());
  SetNum[n] = copyLabel(SetNum[0]);
  SetNum_Add[n] = copyLabel(SetNum_Add[0]);
  Set_Delete[n] = copyLabel(Set_Delete[0]);
  // Fore colours as row 0 was given them.
  const MainLooks& k = Looks();
  SetNum_Sub[n]->setForeColor(ToQColor(k.rowStep.text));
  SetNum_Add[n]->setForeColor(ToQColor(k.rowStep.text));
  Set_Delete[n]->setForeColor(ToQColor(k.rowDelete.text));
  // A new row starts hidden and is then wired to the order panel, as row 0 is.
  frame->hide();
  orderPanel_->ConnectRow(i);
}

void MainWindow::ApplyLayout(const MainLayout& l) {
  // Records the layout in use, then places every control in its parent's coordinates. It can run
  // again for another layout.
  layout_ = &l;
  // Information area.
  Place(ssp상호2, l.ssp상호2);
  Place(ssp안내멘트, l.ssp안내멘트);
  Place(lbl현재대기팀수[0], l.lbl현재대기팀수0);
  Place(lbl예상대기시간[0], l.lbl예상대기시간0);
  Place(ssp예상대기시간_커버, l.ssp예상대기시간_커버);
  for (size_t i = 0; i < picFrame.size(); ++i) Place(picFrame[i], l.picFrame[i]);
  Place(picFrameMenu, l.picFrameMenu);

  // Start screen: the button and the corner first, the name panel from them.
  Place(picBackCMD[0], l.picBackCMD0);
  Place(BTN[0], l.BTN0);
  Place(ssp상호, StoreNamePanelGeo(l));
  // The name panel takes the start screen's colour so it matches its ground.
  ssp상호->setBackColor(picFrame[0]->backColor());
  Place(picLogo, PicLogoGeo(l));
  for (size_t k = 0; k < 2; ++k) {
    Place(lblConfig[k], l.lblConfig);
    Place(lblTerminate[k], l.lblTerminateCorner);
  }

  // Keypad screen.
  Place(picBackCMD[1], l.picBackCMD1);
  Place(Image1[2], l.Image1_2);
  Place(Image1[0], l.Image1_0);
  Place(lblPhone[0], l.lblPhone0);
  Place(lblPhoneA[0], PhoneHintGeo(l));
  Place(lbl개인정보, l.lbl개인정보);
  Place(lbl이용약관, l.lbl이용약관);
  for (int i = 0; i < kKeyCount; ++i) Place(BTN2[size_t(i)], KeyGeo(l, i));

  // Party-size screen.
  Place(CMD[2], l.CMD2);
  Place(lbl고객수T, l.lbl고객수T);
  Place(lblPhone[1], l.lblPhone1);
  Place(BTN3[0], l.BTN3_0);
  for (int k = 0; k < 3; ++k) Place(picFrame2[size_t(k)], l.counterPanel);
  Place(picFrame2[3], l.seatingPanel);
  // The holder fills the seating panel, and the card picture is drawn again at the panel's new
  // size in its current colour.
  seatingChoices_->setGeometry(0, 0, picFrame2[3]->width(), picFrame2[3]->height());
  picFrame2[3]->setPicture(SeatingCard(picFrame2[3]->size(), picFrame2[3]->backColor()));
  for (size_t k = 0; k < 2; ++k) Place(opt합셕[k], l.opt합셕[k]);
  Place(lbl합석, l.lbl합석);
  for (int i = 0; i < kCounterButtonCount; ++i) Place(CMD3[size_t(i)], l.CMD3[size_t(i)]);

  // Completion overlay: the panel sized before its rounded outline.
  Place(picFrame3, l.picFrame3);
  // The mask is one pixel wider and taller than the panel, so it is built only after the panel has
  // its final size.
  picFrame3->setMask(RoundedRegion(picFrame3->width() + 1, picFrame3->height() + 1, l.completionCornerEllipse));
  Place(lblWaitTitle, l.lblWaitTitle);
  Place(lblWaitSCM, l.lblWaitSCM);
  Place(BTN3[1], l.BTN3_1);
  Place(lblCount, l.lblCount);

  // Closed screen and notice overlay.
  Place(lb영업시간, l.lb영업시간);
  Place(lblTerminate[2], l.lblTerminate2);
  Place(lblTerminate[3], l.lblTerminate3);

  // Order panel. Every quantity row takes row 0's Left and size; its Top is
  // the list drawing's.
  Place(picBack, l.picBack);
  Place(picList, l.picList);
  for (size_t i = 0; i < SetNum_Frame.size(); ++i) {
    PictureBox* row = SetNum_Frame[i];
    if (!row) continue;
    const PixelRect r = ToPixels(l.SetNum_Frame0);
    // Example: row 3 keeps its current y and takes the layout's x, width and height; only row 0
    // takes the layout's top.
    row->setGeometry(r.left, i == 0 ? r.top : row->y(), r.width, r.height);
    Place(SetNum_Sub[i], l.SetNum_Sub);
    Place(SetNum_Border[i], l.SetNum_Border);
    Place(SetNum[i], l.SetNum);
    Place(SetNum_Add[i], l.SetNum_Add);
    Place(Set_Delete[i], l.Set_Delete);
  }
  Place(picCover[0], l.picCover0);
  Place(lbl주문금액, l.lbl주문금액);
  Place(lbl메뉴추가, l.lbl메뉴추가);
  Place(lbl예상대기시간[1], l.lbl예상대기시간1);
  Place(lbl현재대기팀수[1], l.lbl현재대기팀수1);
}

bool MainWindow::Form_Load() {
  // Each numbered step runs through s under the Log policy, and the result is s.ok(). It uses the
  // layout of the configured screen size, not the default one the constructor applied.
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Form_Load"), ErrorPolicy::Log());
  const MainLayout& l = LayoutFor(G.m_ScreenSize);
  s(1, [&] { setFixedSize(l.window.width, l.window.height); });
  s(2, [&] { PlaceWindow(l); });
  s(3, [&] {
    ssp안내멘트->setCaption(GuidanceText(ReadSetting(QString::fromUtf16(키::bottomtext2))));
    ssp안내멘트->show();
  });
  s(4, [&] {
    // Construction skins that are not on disk are skipped and leave their control as it is.
    // Targets not listed here are ignored.
    for (const SkinFile& f : ConstructionSkins()) {
      if (!SkinExists(f.file)) continue;
      const QPixmap pic = Skin(f.file);
      switch (f.target) {
        case SkinTarget::Background: setBackgroundPicture(pic.toImage()); break;
        case SkinTarget::BackCmd:
          picBackCMD[0]->setPicture(pic);
          picBackCMD[1]->setPicture(pic);
          break;
        case SkinTarget::OrderPanel: picFrameMenu->setPicture(pic); break;
        case SkinTarget::Image1_0: Image1[0]->setPicture(pic); break;
        case SkinTarget::Image1_2: Image1[2]->setPicture(pic); break;
        case SkinTarget::CounterPanel0: picFrame2[0]->setPicture(pic); break;
        case SkinTarget::CounterPanel1: picFrame2[1]->setPicture(pic); break;
        case SkinTarget::CounterPanel2: picFrame2[2]->setPicture(pic); break;
        case SkinTarget::CompletionPanel: picFrame3->setPicture(pic); break;
        case SkinTarget::ClosedScreen: picFrame[4]->setPicture(pic); break;
        default: break;
      }
    }
  });
  s(5, [&] {
    // These hot spots take the same cursor as the first config corner.
    for (QWidget* w : {static_cast<QWidget*>(lblTerminate[0]), static_cast<QWidget*>(lblTerminate[1]),
                       static_cast<QWidget*>(lblTerminate[2]), static_cast<QWidget*>(lblTerminate[3]),
                       static_cast<QWidget*>(CMD[2]), static_cast<QWidget*>(lbl메뉴추가)})
      w->setCursor(lblConfig[0]->cursor());
  });
  s(6, [&] {
    for (PictureBox* p : picBackCMD) p->setBackColor(Qt::white);
  });
  // Loads the button pictures of layout 1. Init_Form(true) in step 11 loads those of the
  // configured screen size.
  s(7, [&] { LoadButtonPictures(ButtonPictureFiles(1)); });
  s(8, [&] {
    for (int i = 0; i < 3; ++i) picFrame[size_t(i)]->setBorder(false);
    for (PictureBox* p : picFrame2) p->setBorder(false);
    picList->setBorder(false);
    // Puts the list back at the top-left of its viewport.
    picList->move(0, 0);
  });
  s(9, [&] {
    // Rows from 1 onward are created and their parts shown, then every frame is hidden, so a row
    // appears only once its frame is shown.
    for (int i = 1; i < kCartRows; ++i) CreateCartRow(i);
    for (size_t i = 0; i < size_t(kCartRows); ++i) {
      for (QWidget* w : {static_cast<QWidget*>(SetNum[i]), static_cast<QWidget*>(SetNum_Border[i]),
                         static_cast<QWidget*>(SetNum_Sub[i]), static_cast<QWidget*>(SetNum_Add[i]),
                         static_cast<QWidget*>(Set_Delete[i])})
        w->show();
      SetNum_Frame[i]->hide();
    }
  });
  s(10, [&] {
    // Only the first config corner is made opaque white, after ApplyDesignLooks made it
    // see-through.
    lblConfig[0]->setOpaque(true);
    lblConfig[0]->setBackColor(Qt::white);
  });
  // A full reset, which also loads the button pictures for the configured size before Load_Setting
  // runs.
  s(11, [&] { Init_Form(true); });
  s(12, [&] { Load_Setting(); });
  return s.ok();
}

void MainWindow::Form_Activate() {
  // Nothing here is reported: a failing step is skipped.
  try {
    // Only the first activation starts the refresh timer; later activations are only logged.
    if (m_FirstActivated) {
      WriteLog(QStringLiteral("  [frmMain→Form_Activate] Enter"));
      m_FirstActivated = false;
      Timer_Refresh.start();
    } else {
      WriteLog(QStringLiteral("  [frmMain→Form_Activate] Quit"));
    }
  } catch (...) {
  }
}

// Requests logo.png from the menu image folder at the store-name panel's current size, and only
// when the logo is in use.
void MainWindow::PrefetchLogo() const {
  // Drawn where the store's name stands (Init_Form).
  if (G.m_UseLogo)
    PrefetchPicture({QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png")), ssp상호->size(), true});
}

bool MainWindow::Init_Form(bool bFull) {
  // Runs under the Sink policy. resets_ counts every call, whatever the steps then do.
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Init_Form"), ErrorPolicy::Sink());
  ++resets_;
  const MainLayout& l = LayoutFor(G.m_ScreenSize);
  s(1, [&] { PlaceWindow(l); });
  s(2, [&] { Timer_Closer.stop(); });
  s(3, [&] {
    for (PictureBox* p : picFrame) p->hide();
    for (PictureBox* p : picFrame2) p->hide();
    picFrameMenu->hide();
    // Keeps the list's x but moves it back to the top.
    picList->move(picList->x(), 0);
  });
  s(4, [&] {
    // Every third counter button from index 2 is a count, so buttons 2, 5, 8 and so on are set to
    // "0".
    for (int i = 2; i < kCounterButtonCount; i += 3) CMD3[size_t(i)]->setCaption(QStringLiteral("0"));
  });
  // The plan is worked out once, before the steps, and is used by both step 5 and step 9.
  const StoreNamePlan names = StoreNameAfterReset(G.m_UseLogo, G.m_TableBSkip1, G.m_StoreName);
  s(5, [&] {
    ssp상호->setVisible(names.panelVisible);
    ssp상호2->setVisible(names.infoVisible);
    imp상호->setVisible(names.logoVisible);
  });
  s(6, [&] {
    m_CurrentScreen = FirstScreen(G.m_TableBSkip1);
    // The first screen's number indexes picFrame directly.
    picFrame[size_t(m_CurrentScreen)]->show();
  });
  s(7, [&] {
    if (bFull) LoadButtonPictures(ButtonPictureFiles(G.m_ScreenSize));
  });
  s(8, [&] {
    // Layout first, then its skins, then the overlays raised in the layout's order, so the last
    // one listed lies on top.
    ApplyLayout(l);
    for (const SkinFile& f : LayoutSkins(G.m_ScreenSize)) {
      if (!SkinExists(f.file)) continue;
      const QPixmap pic = Skin(f.file);
      switch (f.target) {
        case SkinTarget::Background: setBackgroundPicture(pic.toImage()); break;
        case SkinTarget::StoreName2: ssp상호2->setPicture(pic); break;
        case SkinTarget::Guidance: ssp안내멘트->setPicture(pic); break;
        case SkinTarget::PicLogo: picLogo->setPicture(pic); break;
        case SkinTarget::OrderPanel: picFrameMenu->setPicture(pic); break;
        case SkinTarget::ClosedScreen: picFrame[4]->setPicture(pic); break;
        case SkinTarget::NoticeScreen: picFrame[6]->setPicture(pic); break;
        default: break;
      }
    }
    for (int i : l.overlayRaiseOrder) picFrame[size_t(i)]->raise();
  });
  s(9, [&] {
    ssp상호->setCaption(names.panelCaption);
    ssp상호2->setCaption(names.infoCaption);
    if (G.m_UseLogo) {
      // The logo box takes the name panel's place exactly.
      imp상호->setGeometry(ssp상호->geometry());
      const QString logo = QDir(G.m_MenuImagePath).filePath(QStringLiteral("logo.png"));
      ShowPicture(*imp상호, logo, true, nullptr);  // a missing logo, or one that is no picture, keeps the picture
    }
    ssp예상대기시간_커버->setCaption(names.coverCaption);
  });
  s(10, [&] {
    // Rest positions are read after step 8 applied the layout, so they hold the laid-out places.
    for (size_t i = 0; i < BTN.size(); ++i) {
      m_BtnRest[0][i] = BTN[i]->x();
      m_BtnRest[1][i] = BTN[i]->y();
    }
    // Blinking is stopped first and started again only after the blink picture is set, and only
    // when it is configured.
    SetStartButtonBlinking(false);
    BTN[0]->setPicture(imgBtn(G.m_BlinkButton ? 버튼그림::시작_깜빡임 : 버튼그림::시작));
    if (G.m_BlinkButton) SetStartButtonBlinking(true);
    for (size_t i = 0; i < BTN2.size(); ++i) {
      m_Btn2Rest[0][i] = BTN2[i]->x();
      m_Btn2Rest[1][i] = BTN2[i]->y();
      // Keys 0..12 take the key picture; keys 13 and 14 take the wide one.
      BTN2[i]->setPicture(imgBtn(i < 13 ? 버튼그림::키 : 버튼그림::넓은키));
      BTN2[i]->setBackColor(Qt::white);
    }
    for (size_t i = 0; i < BTN3.size(); ++i) {
      m_Btn3Rest[0][i] = BTN3[i]->x();
      m_Btn3Rest[1][i] = BTN3[i]->y();
      // Picture numbers 7 and 9 for BTN3 0 and 1.
      BTN3[i]->setPicture(imgBtn(int(2 * i + 7)));
    }
  });
  s(11, [&] {
    // Empties the order, sets the phone entry back and clears the figures. The first seating
    // option is selected again.
    G.m_OrderCart.clear();
    G.m_OrderSelected = false;
    const PhoneEntry phone = PhoneAfterReset(G.m_Hide010);
    lblPhone[0]->setCaption(phone.caption);
    SetTag(lblPhone[0], phone.tag);
    lblPhone[1]->setCaption(QString());
    SetTag(lblPhone[1], QString());
    lblPhoneA[0]->hide();
    for (TouchLabel* t : {lbl현재대기팀수[0], lbl현재대기팀수[1], lbl예상대기시간[0], lbl예상대기시간[1]})
      t->setCaption(QString());
    lblWaitTitle->setCaption(QStringLiteral("접수 완료"));
    lblWaitTitle->setForeColor(Qt::black);
    lblWaitSCM->setCaption(QString());
    opt합셕[0]->setValue(true);
    // The hide-prices setting shows either the price total or its cover, never both.
    lbl주문금액->setVisible(!G.m_HidePrices);
    picCover[0]->setVisible(G.m_HidePrices);
  });
  s(12, [&] {
    const QString now = NowHHMM();
    Load_매장운영시간();
    // Opening hours are read first. When ClosedAfterReset reports closed, the closed screen with
    // the hours is shown over the first screen.
    if (ClosedAfterReset(G.m_HoursGate, m_HoursRead, m_OpenTime, m_CloseTime, now)) {
      lb영업시간->setCaption(OpeningHoursText(m_OpenTime, m_CloseTimeText));
      picFrame[4]->show();
    }
  });
  return s.ok();
}

void MainWindow::SetStartButtonBlinking(bool on) {
  if (!on) {
    blink_.stop();
    return;
  }
  // blinkOn_ starts true, so the first tick 600 ms later flips it to false and shows the plain
  // start picture.
  blinkOn_ = true;
  blink_.start();
}

void MainWindow::BlinkTick() {
  // Any failure, for example imgBtn raising for a missing picture, stops the blinking instead of
  // repeating on every tick.
  try {
    blinkOn_ = !blinkOn_;
    BTN[0]->setPicture(imgBtn(blinkOn_ ? 버튼그림::시작_깜빡임 : 버튼그림::시작));
  } catch (...) {
    blink_.stop();
  }
}

// Without a hook, both loads report success.
bool MainWindow::Load_Setting() { return onLoadSetting ? onLoadSetting() : true; }
bool MainWindow::Load_매장운영시간() { return onLoadOpeningHours ? onLoadOpeningHours() : true; }
void MainWindow::Timer_Refresh_Timer() {
  if (onRefreshTick) onRefreshTick();
}
void MainWindow::Timer_Closer_Timer() {
  if (onCloserTick) onCloserTick();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // Children take their own presses; this is the window's bare surface.
  if (QWindow* w = windowHandle()) w->startSystemMove();
  event->accept();
}

MainWindow& MainForm() {
  // Built on first use with the guest road attached; later calls return the same window.
  if (!Instance()) Instance() = new MainWindow(AttachGuestRoad);
  return *Instance();
}

bool MainFormLoaded() { return !Instance().isNull(); }

void UnloadMainForm() {
  if (MainWindow* w = Instance().data()) {
    // The pointer is cleared first, so MainForm builds a new window even before the event loop
    // deletes the old one.
    Instance().clear();
    w->hide();
    w->deleteLater();
  }
}

void DestroyMainForm() {
  // Works like UnloadMainForm but deletes the window at once.
  if (MainWindow* w = Instance().data()) {
    Instance().clear();
    delete w;
  }
}

}  // namespace kiosk
