/*
 * Runs the menu-picker window, where a guest browses categories and menu tiles, fills a cart and
 * confirms or cancels within a 30-second countdown. InstallMenuPickers registers a maker so the
 * rest of the program gets a MenuSelectWindow for the wide or narrow layout. ShowModal shows the
 * window and runs a local event loop until a program-issued hide ends it. Form_Activate runs once
 * while m_FirstActivated is set; it reloads the catalogue, draws the first tab page, the first
 * tile page and the cart, and starts Timer3. Tile clicks open the item dialog, which edits the
 * cart string m_SELECTED, and Draw_Order redraws the cart rows from that string. Each touch pushes
 * the deadline m_CloseTick back, and Timer3 hides the window once the deadline has passed.
 */
#include "menu/menu_picker_window.h"

#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/files.h"
#include "common/http.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/reply.h"
#include "common/state.h"
#include "common/store_pages.h"
#include "common/widgets/fonts.h"
#include "common/widgets/picture_requests.h"
#include "common/widgets/pictures.h"
#include "main_window/frm_main.h"
#include "menu/item_dialog_opener.h"
#include "menu/menu_loader.h"
#include "menu/menu_pictures.h"
#include "menu/menu_table.h"
#include "menu/picker_catalogue.h"
#include "menu/picker_logic.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

namespace kiosk {

namespace {

// Idle time a visit is allowed; every restart of m_CloseTick counts this from the current tick,
// matching the "30초" caption set at build time.
constexpr int kCountdownMs = 30000;
const QString kFont = QStringLiteral("Mapo당인리발전소");
const QString kBoldFont = QStringLiteral("여기어때 잘난체");
const QColor kRed(227, 54, 46);
const QColor kListBack(242, 242, 242);
const QColor kButtonBack(206, 206, 206);
// Fill of the "-" and "+" cart buttons while held down; kButtonBack is restored on release.
const QColor kButtonDown(128, 128, 128);

// Runs one step; a failure skips it.
template <class F>
void Skip(F&& step) {
  // Swallows any exception from the step, so a sequence such as Form_Activate's loads keeps going
  // after one step fails.
  try {
    step();
  } catch (...) {
  }
}

QPixmap FileOr(const QString& name, const QPixmap& builtIn) {
  // The name is looked up in the skin folder; without such a file the built-in picture is used.
  const QString path = QDir(G.m_SkinPath).filePath(name);
  if (!FileExists(path)) return builtIn;
  try {
    return LoadPicture(path);
  } catch (...) {
    return builtIn;  // a skin file that is no picture keeps the built-in one
  }
}

// Fallback background: a cream canvas with a dark 94-pixel band across the top, where the tabs sit
// at y 5, and a lighter fill over the cart panel's area.
QPixmap BuiltInBackground(const PickerLayout& l) {
  QPixmap p(l.width, l.height);
  p.fill(QColor(0xFB, 0xF8, 0xF4));
  QPainter g(&p);
  g.fillRect(0, 0, l.width, 94, QColor(0x2D, 0x24, 0x1D));
  g.fillRect(l.shadowHole.adjusted(0, 0, -1, -1), QColor(0xE6, 0xDC, 0xD2));
  return p;
}

QPixmap BuiltInTile() {
  // A plain white tile, used when the skin has no tile picture.
  QPixmap p(kTileWidth, kTileHeight);
  p.fill(Qt::white);
  return p;
}

QPixmap BuiltInRow() {
  QPixmap p(kCartRowWidth, kCartRowHeight);
  p.fill(Qt::white);
  QPainter g(&p);
  g.setPen(QColor(0xD9, 0xD0, 0xC7));
  // The border is drawn one pixel short of the width and height so the pen's right and bottom
  // edges stay inside the pixmap.
  g.drawRect(0, 0, kCartRowWidth - 1, kCartRowHeight - 1);
  return p;
}

// Page marker: an orange 16-pixel disc centred in a transparent 20 by 20 square, the same size
// BuildControls gives img페이지.
QPixmap BuiltInMarker() {
  QPixmap p(20, 20);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(0xE8, 0x6A, 0x1E));
  g.drawEllipse(2, 2, 16, 16);
  return p;
}

// Makes a TouchLabel as a child of parent, so Qt's parent ownership deletes it with the window.
TouchLabel* Label(QWidget* parent, const QRect& r, const QFont& font, const QColor& colour, Qt::Alignment align) {
  auto* l = new TouchLabel(parent);
  l->setGeometry(r);
  l->setFont(font);
  l->setForeColor(colour);
  l->setAlignment(align);
  return l;
}

}  // namespace

void InstallMenuPickers() {
  // The maker receives the wide flag, and the constructor turns it into a layout through
  // PickerLayoutFor.
  SetMenuPickerMaker([](bool wide) -> std::unique_ptr<MenuPicker> { return std::make_unique<MenuSelectWindow>(wide); });
}

// Tab face on the dark band colour: the current tab is a cream rounded rectangle with an orange
// strip along its top, and any other tab is an orange rounded rectangle. The inset is 4 pixels at
// each side, 8 at the top and 6 at the bottom; for a 100 by 60 tab, r is (4, 8, 92, 46).
QPixmap PickerTabPicture(const QSize& size, bool current) {
  QPixmap p(size);
  p.fill(QColor(0x2D, 0x24, 0x1D));
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  const QRectF r(4, 8, size.width() - 8, size.height() - 14);
  if (current) {
    g.setBrush(QColor(0xFB, 0xF8, 0xF4));
    g.drawRoundedRect(r, 12, 12);
    g.setBrush(QColor(0xE8, 0x6A, 0x1E));
    g.drawRect(QRectF(r.left() + 10, r.top(), r.width() - 20, 6));
  } else {
    g.setBrush(QColor(0xE8, 0x6A, 0x1E));
    g.drawRoundedRect(r, 12, 12);
  }
  return p;
}

// Shown in a tile's photo box until its picture is decoded, and in place of a missing or
// unreadable file.
QPixmap PickerPlaceholderPicture() {
  QPixmap p(132, 70);
  p.fill(QColor(0xE6, 0xDC, 0xD2));
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x7A, 0x6E, 0x64), 3));
  g.setBrush(Qt::white);
  g.drawEllipse(QPointF(66, 35), 24, 24);
  g.drawEllipse(QPointF(66, 35), 14, 14);
  return p;
}

// Photo across the top, name panel from y 75 and price panel from y 114; the transparent panels
// let the tile picture painted by paintEvent show through.
MenuTile::MenuTile(QWidget* parent) : TouchControl(parent) {
  resize(kTileWidth, kTileHeight);
  메뉴사진 = new ImageBox(this);
  메뉴사진->setStretch(true);
  메뉴사진->setGeometry(QRect(QPoint(0, 0), kTilePicture));
  메뉴이름 = new Panel3D(this);
  메뉴이름->setGeometry(1, 75, kTileWidth - 2, 38);
  메뉴이름->setBevel(Panel3D::Bevel::None);
  메뉴이름->setTransparent(true);
  메뉴이름->setFont(DesignFont(QStringLiteral("굴림"), 12, true));
  가격 = new Panel3D(this);
  가격->setGeometry(0, 114, kTileWidth, 24);
  가격->setBevel(Panel3D::Bevel::None);
  가격->setTransparent(true);
  가격->setForeColor(kRed);
  가격->setFont(DesignFont(QStringLiteral("굴림"), 11, true));
}

void MenuTile::setPicture(const QPixmap& p) {
  // Stores the tile's backdrop and schedules a repaint; the photo box is a separate child.
  picture_ = p;
  update();
}

void MenuTile::paintEvent(QPaintEvent*) {
  QPainter g(this);
  // White first, so a null picture still leaves an opaque tile under the child boxes.
  g.fillRect(rect(), Qt::white);
  if (!picture_.isNull()) g.drawPixmap(0, 0, picture_);
}

CartRowBox::CartRowBox(QWidget* parent) : PictureBox(parent) {
  resize(kCartRowWidth, kCartRowHeight);
  const auto font = [](double pt, bool bold = false) { return DesignFont(kFont, pt, bold); };
  // The tops the list gives the name and the amount assume text hung from
  // the label's top: centred across, never down.
  const Qt::Alignment across = Qt::AlignHCenter | Qt::AlignTop;
  // Positions are fixed for a kCartRowWidth-wide row; the "+" and "-" buttons sit on either side
  // of the quantity SetNum, and Set_Delete occupies the top-right corner.
  SetSerial = Label(this, QRect(0, 2, 20, 19), font(9), QColor(128, 128, 255), across);
  SetMenuName = Label(this, QRect(15, 5, 160, 39), font(12), Qt::black, across);
  SetPrice = Label(this, QRect(10, 44, 170, 20), font(11.25), kRed, across);
  SetOptionMenu = Label(this, QRect(10, 66, 170, 43), font(9), QColor(64, 64, 64), across);
  SetNum_Sub = Label(this, QRect(11, 99, 32, 30), font(18, true), Qt::black, Qt::AlignCenter);
  SetNum = Label(this, QRect(43, 100, 101, 28), font(15.75), Qt::black, Qt::AlignCenter);
  SetNum_Add = Label(this, QRect(146, 99, 32, 30), font(18), Qt::black, Qt::AlignCenter);
  Set_Delete = Label(this, QRect(149, 0, 40, 36), font(9), Qt::black, Qt::AlignCenter);
  // The buttons darken on press and on double click and go back to their normal fill on release,
  // so the guest can see each tap.
  for (TouchLabel* b : {SetNum_Sub, SetNum_Add}) {
    b->setOpaque(true);
    b->setBackColor(kButtonBack);
    QObject::connect(b, &TouchControl::pressed, b, [b] { b->setBackColor(kButtonDown); });
    QObject::connect(b, &TouchControl::doubleClicked, b, [b] { b->setBackColor(kButtonDown); });
    QObject::connect(b, &TouchControl::released, b, [b] { b->setBackColor(kButtonBack); });
  }
  SetNum_Sub->setCaption(QStringLiteral("-"));
  SetNum_Add->setCaption(QStringLiteral("+"));
}

// L holds every position of the chosen layout, and BuildControls reads it, so L has to be set
// before the controls are built.
MenuSelectWindow::MenuSelectWindow(bool wide) : L(PickerLayoutFor(wide)) {
  setWindowFlag(Qt::Tool, true);  // no task-bar entry
  setWindowTitle(QStringLiteral("메뉴선택"));
  setFont(DesignFont(QStringLiteral("굴림"), 12, true));
  // Countdown tick every 500 ms; it is started only at the end of Form_Activate and after an item
  // dialog.
  Timer3.setInterval(500);
  QObject::connect(&Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
  // Width of a cart name in the row's name font, which Draw_Order compares with 160, the name
  // label's width. Before any row exists it falls back to picList's font.
  measureName = [this](const QString& name) {
    return QFontMetrics(SetNum_Frame.empty() ? picList->font() : SetNum_Frame[0]->SetMenuName->font())
        .horizontalAdvance(name);
  };
  BuildControls();
}

MenuSelectWindow::~MenuSelectWindow() {
  // Ends a nested loop of ShowModal that is still running, so that loop's exec returns.
  if (loop_) loop_->quit();
}

// The numbered steps are not in creation order because creation order sets the stacking: later
// siblings paint above earlier ones, so picShadow, made near the end, covers the tabs, tiles and
// cart.
void MenuSelectWindow::BuildControls() {
  // 1. Size and place over the main window.
  setFixedSize(L.width, L.height);
  PlaceOverMainWindow();
  const QSize tab(L.tabWidth, kTabHeight);
  // Index 0 is the normal tab face, 1 the current tab face and 2 the placeholder; Show_MainMenu,
  // Show_Menu and the item dialog read them by these indexes.
  imgList = {PickerTabPicture(tab, false), PickerTabPicture(tab, true), PickerPlaceholderPicture()};
  controls_.push_back({QStringLiteral("imgList"), -1, nullptr});

  // 2. Background, tile and row pictures.
  setBackgroundPicture(FileOr(QString::fromUtf16(L.backgroundFile), BuiltInBackground(L)).toImage());
  const QPixmap tilePicture = FileOr(QString::fromUtf16(피커그림::메뉴), BuiltInTile());
  const QPixmap rowPicture = FileOr(QString::fromUtf16(피커그림::주문줄), BuiltInRow());

  // Records a control for the geometry dump; an index of -1 leaves the "(n)" out of its heading,
  // and a null widget gets a heading only.
  const auto name = [this](const QString& n, int index, QWidget* w) { controls_.push_back({n, index, w}); };

  // 5. Tabs.
  for (int k = 0; k < 5; ++k) {
    auto* t = new Panel3D(this);
    t->setGeometry(L.tabLeft + L.tabPitch * k, 5, L.tabWidth, kTabHeight);
    t->setBevel(Panel3D::Bevel::None);
    t->setPicture(imgList[0]);
    t->setForeColor(Qt::white);
    t->setFont(DesignFont(QStringLiteral("여기어때 잘난체"), 16, true));
    QObject::connect(t, &TouchControl::clicked, this, [this, k] { 대분류_Click(k); });
    대분류[size_t(k)] = t;
    name(QStringLiteral("대분류"), k, t);
  }

  // Commands: touch areas over the background's artwork.
  for (int i = 0; i < 8; ++i) {
    auto* c = new TouchLabel(this);
    c->setGeometry(L.commands[size_t(i)]);
    QObject::connect(c, &TouchControl::clicked, this, [this, i] { CmdLabel_Click(i); });
    QObject::connect(c, &TouchControl::doubleClicked, this, [this, i] { CmdLabel_DblClick(i); });
    CmdLabel[size_t(i)] = c;
    name(QStringLiteral("CmdLabel"), i, c);
  }
  CmdLabel[7]->setCaption(QStringLiteral("선택완료"));
  CmdLabel[7]->setFont(DesignFont(kBoldFont, 27.75, true));
  CmdLabel[7]->setAlignment(Qt::AlignCenter);

  // 6, 7. Tiles.
  for (int i = 0; i < L.tiles; ++i) {
    auto* t = new MenuTile(this);
    t->setPicture(tilePicture);
    // Tiles fill rows of five: tile 7 lands in row 1, column 2.
    const int r = i / 5, c = i % 5;
    t->move(L.firstTile.x() + L.tileColumnPitch * c, L.firstTile.y() + L.tileRowPitch * r);
    t->가격->setVisible(!G.m_HidePrices);
    t->setMask(RoundedRegion(t->width() + 1, t->height() + 1, 20));
    t->hide();
    // A touch on any part of the tile reaches picMenu_Click, wrapped in Skip so an exception never
    // leaves the slot.
    for (TouchControl* part : std::initializer_list<TouchControl*>{t, t->메뉴사진, t->메뉴이름, t->가격})
      QObject::connect(part, &TouchControl::clicked, this, [this, i] { Skip([&] { picMenu_Click(i); }); });
    picMenu.push_back(t);
    name(QStringLiteral("picMenu"), i, t);
    name(QStringLiteral("메뉴사진"), i, t->메뉴사진);
    name(QStringLiteral("메뉴이름"), i, t->메뉴이름);
    name(QStringLiteral("가격"), i, t->가격);
  }

  페이지 = Label(this, L.pageLabel, DesignFont(QStringLiteral("굴림"), 9.75), QColor(64, 64, 64), Qt::AlignCenter);
  name(QStringLiteral("페이지"), -1, 페이지);
  img페이지 = new ImageBox(this);
  img페이지->setGeometry(QRect(L.pageMarker, QSize(20, 20)));
  img페이지->setPicture(BuiltInMarker());
  name(QStringLiteral("img페이지"), -1, img페이지);

  // 4. The cart viewport and list.
  picBack = new PictureBox(this);
  picBack->setGeometry(L.cartViewport);
  picBack->setBackColor(kListBack);
  name(QStringLiteral("picBack"), -1, picBack);
  picList = new PictureBox(picBack);
  picList->setGeometry(0, 0, kCartRowWidth, L.cartViewport.height());
  picList->setBackColor(kListBack);
  picList->setFont(DesignFont(kFont, 12));
  name(QStringLiteral("picList"), -1, picList);

  // 8, 9. Cart rows.
  for (int j = 0; j < L.cartRows; ++j) {
    auto* row = new CartRowBox(picList);
    row->setPicture(rowPicture);
    row->SetPrice->setVisible(!G.m_HidePrices);
    row->move(0, L.cartRowPitch * j);
    row->hide();
    QObject::connect(row->SetNum_Sub, &TouchControl::clicked, this, [this, j] { SetNum_Sub_Click(j); });
    QObject::connect(row->SetNum_Sub, &TouchControl::doubleClicked, this, [this, j] { SetNum_Sub_Click(j); });
    QObject::connect(row->SetNum_Add, &TouchControl::clicked, this, [this, j] { SetNum_Add_Click(j); });
    QObject::connect(row->SetNum_Add, &TouchControl::doubleClicked, this, [this, j] { SetNum_Add_Click(j); });
    QObject::connect(row->Set_Delete, &TouchControl::clicked, this, [this, j] { Set_Delete_Click(j); });
    SetNum_Frame.push_back(row);
    name(QStringLiteral("SetNum_Frame"), j, row);
    for (const auto& [label, part] : std::initializer_list<std::pair<const char16_t*, QWidget*>>{
             {u"SetSerial", row->SetSerial},
             {u"SetMenuName", row->SetMenuName},
             {u"SetPrice", row->SetPrice},
             {u"SetOptionMenu", row->SetOptionMenu},
             {u"SetNum_Sub", row->SetNum_Sub},
             {u"SetNum", row->SetNum},
             {u"SetNum_Add", row->SetNum_Add},
             {u"Set_Delete", row->Set_Delete}})
      name(QString::fromUtf16(label), j, part);
  }

  주문수 = Label(this, L.itemCount, DesignFont(kBoldFont, 20.25, true), kRed, Qt::AlignCenter);
  name(QStringLiteral("주문수"), -1, 주문수);
  주문금액 = Label(this, L.total, DesignFont(kBoldFont, 20.25, true), kRed, Qt::AlignRight | Qt::AlignVCenter);
  name(QStringLiteral("주문금액"), -1, 주문금액);

  // 10. The cover over the total.
  picCover = new PictureBox(this);
  picCover->setGeometry(L.priceCover);
  picCover->setBackColor(palette().color(QPalette::Window));
  picCover->setVisible(G.m_HidePrices);
  name(QStringLiteral("picCover"), 0, picCover);

  ssp타이머 = Label(this, L.countdown, DesignFont(kFont, 21.75), QColor(0, 192, 0), Qt::AlignCenter);
  ssp타이머->setCaption(QStringLiteral("30초"));
  name(QStringLiteral("ssp타이머"), -1, ssp타이머);

  // 3. The shadow over everything but the cart panel.
  picShadow = new PictureBox(this);
  picShadow->setGeometry(0, 0, L.width, L.height);
  const QRect& h = L.shadowHole;
  const QRegion hole =
      RoundedRegion(h.right() + 1 - h.left(), h.bottom() + 1 - h.top(), 20).translated(h.left(), h.top());
  // The hole lies inside the window rectangle, so the XOR removes it and the mask keeps the window
  // minus the hole.
  picShadow->setMask(QRegion(0, 0, L.width + 1, L.height + 1).xored(hole));
  picShadow->hide();
  name(QStringLiteral("picShadow"), -1, picShadow);
  name(QStringLiteral("Timer3"), -1, nullptr);  // no place of its own

  // 11. The control-dump spot (wide layout only).
  if (L.dumpSpot.isValid()) {
    lbl컨트롤정보 = new TouchLabel(this);
    lbl컨트롤정보->setGeometry(L.dumpSpot);
    lbl컨트롤정보->setVisible(G.m_DeveloperMode);
    QObject::connect(lbl컨트롤정보, &TouchControl::clicked, this, [this] { lbl컨트롤정보_Click(); });
    name(QStringLiteral("lbl컨트롤정보"), 0, lbl컨트롤정보);
  }
}

void MenuSelectWindow::PlaceOverMainWindow() {
  // The picker covers the main window exactly, wherever that stands now.
  if (parentWidget() != nullptr) return;
  if (MainFormLoaded()) move(MainForm().pos());
  else if (G.m_UseDualMonitor) move(G.m_LeftO, G.m_TopO);
}

// Reads G.m_HidePrices again on each visit; raise puts the cover above every sibling, the shadow
// included.
void MenuSelectWindow::ApplyPriceSetting() {
  picCover->setVisible(G.m_HidePrices);
  if (G.m_HidePrices) picCover->raise();
  for (CartRowBox* r : SetNum_Frame) r->SetPrice->setVisible(!G.m_HidePrices);
  for (MenuTile* t : picMenu) t->가격->setVisible(!G.m_HidePrices);
}

// Blocks the caller until the window is hidden by the program; hideEvent quits the loop.
void MenuSelectWindow::ShowModal() {
  // The settings can have moved the main window since the last visit.
  PlaceOverMainWindow();
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  // Without an activation from the window system the visit starts by itself.
  QTimer::singleShot(250, this, [this] {
    if (m_FirstActivated && isVisible()) Form_Activate();
  });
  QEventLoop loop;
  loop_ = &loop;
  // A window that is not visible would never get the hide that ends the loop, so the loop is
  // skipped.
  if (isVisible()) loop.exec();
  loop_ = nullptr;
  // The visit read the catalogue again: its new pictures, and any the visit
  // pushed out, are decoded before the next guest's.
  Skip([] { PrefetchMenuPictures(); });
}

void MenuSelectWindow::hideEvent(QHideEvent* event) {
  FormBase::hideEvent(event);
  // Only a hide issued by the program (Close, Timer3_Timer) ends the visit; a hide from the window
  // system, such as minimising, leaves the loop running.
  if (loop_ && !event->spontaneous()) loop_->quit();
}

// Starts a visit once per activation. It disables the window during the loads, reloads categories
// before menus, posts menuloading3 with m_Caller as checktypes, parses the reply and then draws
// the first category. The steps are separate Skips, so one failed load still leaves the later ones
// drawn.
void MenuSelectWindow::Form_Activate() {
  const QString who = QStringLiteral("  [MenuSelectMain→Form_Activate] ");
  if (!m_FirstActivated) {
    WriteLogSafe(who + QStringLiteral("Quit"));
    return;
  }
  WriteLogSafe(who + QStringLiteral("Enter"));
  m_FirstActivated = false;
  Timer3.stop();
  setEnabled(false);
  Skip([&] { ApplyPriceSetting(); });
  Skip([&] { Read_대분류_전체(); });
  Skip([&] { Read_메뉴(QStringLiteral("전체")); });
  QString reply;
  Skip([&] {
    const QString address = G.m_BaseURL + QString::fromUtf16(페이지::menuloading3);
    const FormBody body = FormBody(G.m_LoginID, G.m_LoginPassword).Field(QStringLiteral("checktypes"), m_Caller);
    WriteLogSafe(QStringLiteral("menuloading3() ... ") + address + u'?' + body.Masked(), QStringLiteral("_WinHttp"));
    reply = GetWinHttp(address, body, true);
    WriteLogSafe(QStringLiteral("menuloading3() ... ResponseStr:\r\n") + reply, QStringLiteral("_WinHttp"));
  });
  Skip([&] { Parsing(reply); });
  Skip([&] {
    // If there are no categories, m_Category keeps its value from the last visit.
    if (!G.m_Categories.isEmpty()) m_Category = G.m_Categories[0];
  });
  Skip([&] { Show_MainMenu(m_Category, 0); });
  m_MenuPage = 0;
  Skip([&] { Show_Menu(m_Category, 0); });
  Skip([&] { Draw_Order(); });
  setEnabled(true);
  // The deadline is counted from after the first draw, so load time does not use up the guest's 30
  // seconds.
  RestartDeadlineWhenDrawn();
  Timer3.start();
}

// repaint is synchronous, so the deadline starts after the screen has actually changed.
void MenuSelectWindow::RestartDeadlineWhenDrawn() {
  Skip([&] {
    if (isVisible()) repaint();
  });
  m_CloseTick = DeadlineAfter(TickCount(), kCountdownMs);
}

void MenuSelectWindow::CmdLabel_Click(int index) {
  if (index < 0 || index > 7) return;
  TouchLabel* label = CmdLabel[size_t(index)];
  // The label stays disabled while its command runs, so a second touch cannot re-enter it. If the
  // command fails, the label is re-enabled and the deadline is not restarted.
  label->setEnabled(false);
  bool closing = false;
  try {
    switch (index) {
      case 0:
      case 1: {
        // Paging tabs from categories A to E forward to F to J changes the first caption from "A"
        // to "F", and 대분류_Click(0) then selects F. If no further page exists, the caption stays
        // the same and the current category is kept.
        const QString before = 대분류[0]->caption();
        Show_MainMenu(m_Category, index == 0 ? -1 : 1);
        if (대분류[0]->caption() != before) 대분류_Click(0);
        m_MenuPage = 0;
        Show_Menu(m_Category, 0);
        break;
      }
      case 2:
      case 3:
        Show_Menu(m_Category, index == 2 ? -1 : 1);
        break;
      case 4:
      case 5:
        // CartScrollTop computes the new top from the list height, the viewport height, the
        // current top and the step; a positive step (command 4) moves the list down toward its
        // top.
        picList->move(0, CartScrollTop(picList->height(), picBack->height(), picList->y(),
                                       index == 4 ? L.scrollStep : -L.scrollStep));
        break;
      case 6:
        G.m_OrderSelected = false;
        closing = true;
        break;
      case 7:
        // Done closes only with a non-empty cart; with an empty cart it just restarts the
        // deadline.
        if (!m_SELECTED.isEmpty()) {
          G.m_OrderSelected = true;
          G.m_OrderCart = m_SELECTED;
          closing = true;
        }
        break;
    }
  } catch (...) {
    // A failed command leaves the label usable; the deadline stays.
    label->setEnabled(true);
    return;
  }
  label->setEnabled(true);
  if (closing) {
    m_CloseTick = DeadlineAfter(TickCount(), kCountdownMs);
    Close();
  } else {
    RestartDeadlineWhenDrawn();
  }
}

void MenuSelectWindow::CmdLabel_DblClick(int index) {
  // Only the paging and scrolling commands repeat on a double tap, so cancel and done cannot act
  // twice.
  if (index >= 0 && index <= 5) CmdLabel_Click(index);
}

// Resets the tabs and tiles to the first category's first page so the next guest starts there,
// then hides, which ends ShowModal's loop through hideEvent.
void MenuSelectWindow::Close() {
  Skip([&] {
    if (!G.m_Categories.isEmpty()) m_Category = G.m_Categories[0];
  });
  Skip([&] {
    Show_MainMenu(m_Category, 0);
    m_MenuPage = 0;
    Show_Menu(m_Category, 0);
  });
  Timer3.stop();
  hide();
  LetWindowEventsRun();
}

void MenuSelectWindow::SetCountdownText(const QString& text) {
  // Sets the caption only on a change; the tick runs every 500 ms, while the text changes less
  // often.
  if (ssp타이머->caption() != text) ssp타이머->setCaption(text);
}

void MenuSelectWindow::Timer3_Timer() {
  const int32_t remaining = Remaining(m_CloseTick, TickCount());
  // An expired deadline counts as a cancel; any message boxes this window has open are closed
  // before the hide ends the visit. Unlike Close, this path leaves the tabs and tiles where they
  // were.
  if (remaining < 0) {
    G.m_OrderSelected = false;
    Timer3.stop();
    CloseOwnMessageBoxes();
    hide();
    return;
  }
  SetCountdownText(CountdownText(remaining));
}

// TabPageFor gives the range of categories on the tab page and the current one for the given
// direction. With first 5, last 7 and current 6, tabs 0 to 2 show categories 5 to 7, tab 1 is
// drawn black on the current face, and tabs 3 and 4 stay blank.
void MenuSelectWindow::Show_MainMenu(const QString& category, int direction) {
  for (Panel3D* t : 대분류) t->setCaption(QString());
  const TabPage page = TabPageFor(G.m_Categories, category, direction);
  // An empty range leaves all five tabs without captions.
  if (page.last < page.first) return;
  for (Panel3D* t : 대분류) {
    t->setForeColor(Qt::white);
    t->setPicture(imgList[0]);
  }
  for (int i = page.first; i <= page.last; ++i) {
    Panel3D* t = 대분류[size_t(i - page.first)];
    t->setCaption(G.m_Categories[i]);
    if (i == page.current) {
      t->setForeColor(Qt::black);
      t->setPicture(imgList[1]);
    }
  }
}

void MenuSelectWindow::Show_Menu(const QString& category, int direction) {
  페이지->setCaption(QString());
  for (MenuTile* t : picMenu) {
    t->tag.clear();
    t->메뉴이름->setCaption(QString());
    t->메뉴이름->setProperty("tag", QString());
    t->가격->setCaption(QString());
    t->가격->setProperty("tag", QString());
  }
  const TilePage page = TilePageFor(G.m_DisplayMenus, category, m_MenuPage, direction, L.tiles);
  if (!page.found) return;
  if (page.label.isEmpty()) {
    img페이지->hide();
  } else {
    페이지->setCaption(page.label);
    // The marker sits at the first top on page 0, the third on the last page and the second in
    // between; with three pages, pages 0, 1 and 2 use tops 0, 1 and 2, and a single page uses top
    // 0.
    const int top = m_MenuPage == 0 ? L.markerTops[0] : m_MenuPage + 1 == page.pages ? L.markerTops[2] : L.markerTops[1];
    img페이지->move(img페이지->x(), top);
    img페이지->show();
  }
  const QDir pictures(G.m_MenuImagePath);
  int t = 0;
  for (int e = page.first; e <= page.last; ++e, ++t) {
    MenuTile* tile = picMenu[size_t(t)];
    const auto cell = [&](int row) { return DisplayCell(G.m_DisplayMenus, e, row); };
    tile->show();
    tile->tag = cell(표시열::EntryCode);
    tile->메뉴이름->setProperty("tag", cell(표시열::EntryExtra1));
    tile->메뉴이름->setCaption(cell(표시열::EntryName));
    tile->가격->setCaption(TilePriceText(cell(표시열::EntryPrice)));
    // The price panel's tag holds the entry's group count, and picMenu_Click reads a non-zero
    // count as an item with options.
    tile->가격->setProperty("tag", cell(표시열::EntryGroupCount));
    // Drawn once decoded; until then, and for a file that is missing or no
    // picture, the placeholder.
    const QString file = MenuPictureName(tile->tag);
    ShowPicture(*tile->메뉴사진, file.isEmpty() ? QString() : pictures.filePath(file), false, &imgList[2]);
  }
  // Tiles past the page's last entry are hidden.
  for (; t < L.tiles; ++t) picMenu[size_t(t)]->hide();
}

void MenuSelectWindow::대분류_Click(int index) {
  if (index < 0 || index > 4) return;
  // A blank tab has no category behind it, so a touch on it is ignored.
  if (대분류[size_t(index)]->caption().isEmpty()) return;
  m_Category = 대분류[size_t(index)]->caption();
  Skip([&] { Show_MainMenu(m_Category, 0); });
  m_MenuPage = 0;
  Skip([&] { Show_Menu(m_Category, 0); });
  RestartDeadlineWhenDrawn();
}

void MenuSelectWindow::picMenu_Click(int index) {
  if (index < 0 || index >= int(picMenu.size())) return;
  MenuTile* tile = picMenu[size_t(index)];
  if (tile->tag.isEmpty()) return;
  // Draw_Order shows one row per cart line, so a visible last row means every row is in use.
  if (SetNum_Frame.back()->isVisibleTo(picList)) {
    MessageBoxes().Critical(QStringLiteral("메뉴 갯수 한계만큼 주문되었습니다!"), this);
    return;
  }
  tile->setEnabled(false);
  int row = -1;
  // The tile's tag is matched against the menu table's num column, and the index of the matching
  // row goes to the dialog.
  for (int r = 0; r < m_MenuTable.RowCount(); ++r)
    if (m_MenuTable.Cell(r, 메뉴열::num) == tile->tag) {
      row = r;
      break;
    }
  if (row < 0) {
    MessageBoxes().Critical(QStringLiteral("메뉴 오류입니다!\r\n\r\n프로그램 종료 후 다시 시작하세요"), this);
    tile->setEnabled(true);
    return;
  }
  // The countdown pauses for the item dialog and restarts afterwards with a fresh deadline.
  Timer3.stop();
  Skip([&] {
    picShadow->show();
    picShadow->raise();
    // Lets the shadow paint before DimBackground draws over it.
    LetWindowEventsRun();
    DimBackground(*picShadow, qRgb(100, 100, 100), 0, 0);
  });
  Skip([&] {
    ItemDialogCall call;
    call.withOptions = ToLong(tile->가격->property("tag").toString()) != 0;
    call.m_SRL = tile->tag;
    call.m_메뉴IDX = QString::number(row);
    call.picker = this;
    call.placeholder = imgList[2];
    ItemDialogs().Open(call, m_SELECTED);
  });
  Skip([&] {
    picShadow->hide();
    LetWindowEventsRun();
  });
  Skip([&] {
    Draw_Order();
    // Scrolls to the bottom so the newest line is in view: a list 600 tall in a 400 viewport moves
    // to y -200.
    picList->move(0, picList->height() > picBack->height() ? picBack->height() - picList->height() : 0);
  });
  tile->setEnabled(true);
  RestartDeadlineWhenDrawn();
  Timer3.start();
}

// Rebuilds the cart rows from m_SELECTED. It returns false when it is already running (re-entry)
// or when a step throws; cart lines beyond the available rows are not drawn.
bool MenuSelectWindow::Draw_Order() {
  if (m_Drawing) return false;
  m_Drawing = true;
  bool ok = true;
  try {
    for (CartRowBox* r : SetNum_Frame) r->hide();
    const CartView view = ReadCartView(m_SELECTED);
    const int n = int(view.rows.size());
    for (int i = 0; i < n && i < int(SetNum_Frame.size()); ++i) {
      const CartRow& line = view.rows[size_t(i)];
      CartRowBox* row = SetNum_Frame[size_t(i)];
      if (line.shown) {
        row->SetSerial->setCaption(line.serial);
        row->SetMenuName->setCaption(line.name);
        row->SetPrice->setCaption(line.price);
        row->SetNum->setCaption(line.quantity);
        row->numTag = line.unitPrice;
        row->show();
      }
      row->SetOptionMenu->setCaption(QString());
      // A name at least 160 pixels wide, the label's width, wraps, so the name and price tops move
      // according to that and to whether the line has options.
      const RowTops tops = NamePriceTops(line.hasOptions, measureName(line.name) >= 160);
      row->SetMenuName->move(row->SetMenuName->x(), tops.name);
      row->SetPrice->move(row->SetPrice->x(), tops.price);
      if (line.hasOptions) row->SetOptionMenu->setCaption(line.options);
    }
    // With no lines the list keeps its height; with a pitch of 135 and three lines it becomes 400.
    if (n >= 1) picList->resize(picList->width(), L.cartRowPitch * n - 5);
    주문수->setCaption(QString::number(n));
    주문금액->setCaption(GroupedNumber(view.total));
  } catch (...) {
    ok = false;
  }
  m_Drawing = false;
  return ok;
}

// Writes row index's quantity caption and unit price back into the cart string; a rewrite that
// fails leaves m_SELECTED unchanged and returns false.
bool MenuSelectWindow::ReGen_Order(int index) {
  if (index < 0 || index >= int(SetNum_Frame.size())) return false;
  const CartRowBox* row = SetNum_Frame[size_t(index)];
  const std::optional<QString> cart =
      RewriteCartLine(m_SELECTED, index, row->SetNum->caption(), row->numTag, QString::fromUtf16(kCartSep));
  if (!cart) return false;
  m_SELECTED = *cart;
  return true;
}

void MenuSelectWindow::QuantityStep(int index, int delta) {
  if (index < 0 || index >= int(SetNum_Frame.size())) return;
  TouchLabel* num = SetNum_Frame[size_t(index)]->SetNum;
  const int32_t q = ToLong(num->caption());
  // Keeps the quantity between 1 and 99: "-" stops at 1 and "+" stops at 99. The caption is
  // changed first because ReGen_Order reads it.
  if ((delta < 0 && q < 2) || (delta > 0 && q > 98)) return;
  num->setCaption(QString::number(q + delta));
  ReGen_Order(index);
  Draw_Order();
}

void MenuSelectWindow::SetNum_Sub_Click(int index) { QuantityStep(index, -1); }
void MenuSelectWindow::SetNum_Add_Click(int index) { QuantityStep(index, +1); }

// After a deletion that leaves the list shorter than the viewport, the list goes back to the top
// and is drawn again.
void MenuSelectWindow::Set_Delete_Click(int index) {
  const std::optional<QString> cart = RemoveCartLine(m_SELECTED, index, QString::fromUtf16(kCartSep));
  if (!cart) return;
  m_SELECTED = *cart;
  Draw_Order();
  if (picList->height() < picBack->height()) {
    picList->move(0, 0);
    Draw_Order();
  }
}

// Writes every recorded control's parent-relative geometry to a file in the program folder, named
// by the time to the second, as "With name(index)" blocks. Each control is in its own Skip, so one
// failed write does not stop the rest.
void MenuSelectWindow::lbl컨트롤정보_Click() {
  const QString file = QDir(ProgramFolder()).filePath(
      QStringLiteral("CtlInfo_") + CurrentClock().LocalNow().toString(QStringLiteral("yyMMdd-HHmmss")) +
      QStringLiteral(".txt"));
  for (const Named& c : controls_) {
    Skip([&] {
      QString head = QStringLiteral("With ") + c.name;
      if (c.index >= 0) head += QStringLiteral("(%1)").arg(c.index);
      WriteControlInfo(head, file);
      if (c.widget == nullptr) {
        WriteControlInfo(QStringLiteral("End With"), file);
        return;
      }
      const QRect g = c.widget->geometry();
      WriteControlInfo(QStringLiteral("\t.Left = %1").arg(g.x()), file);
      WriteControlInfo(QStringLiteral("\t.Top = %1").arg(g.y()), file);
      WriteControlInfo(QStringLiteral("\t.Width = %1").arg(g.width()), file);
      WriteControlInfo(QStringLiteral("\t.Height = %1").arg(g.height()), file);
      WriteControlInfo(QStringLiteral("End With"), file);
    });
  }
}

}  // namespace kiosk
