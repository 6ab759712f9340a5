// demo_road <screenshot folder>: one guest through the kiosk's own windows,
// on the demo's display. It runs the program's start in the program folder
// given by KIOSK_PROGRAM_FOLDER (install.ini, Dovrane.cfg, skin2, as
// scripts/demo lays it out), logs in with the demo account, and taps its
// way through the start screen and the keypad to the menu key; in the
// picker it picks a menu with option groups through the option dialog and
// two of a plain menu through the plain dialog, and hands the cart back;
// then the party size and the seating question, and the submit; then it
// lets the completion countdown run out. Each screen is saved as the display
// shows it, the kiosk's window at its size, in the screenshot folder.
// Exit code 0 when the guest was registered with the pre-order and the window reset.
//
// demo_road --fetch-pictures: the operator's set-up instead: logs in and
// fetches the store's logo and menu pictures into menu_img as the settings
// window's download ("서버 이미지 불러오기") does; exit code 0 when some were written.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "admin/picture_download.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "common/widgets/picture_requests.h"
#include "guest_steps.h"
#include "main_window/frm_main.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "platform/program_folder.h"
#include "startup/main_entry.h"

namespace {

using namespace kiosk;
using guest::Tap;

// The demo store's menus the guest picks: one with option groups, one plain.
const QString kOptionMenu = QStringLiteral("101");  // 김치찌개: 맵기 (one of), 추가 (any)
const QString kPlainMenu = QStringLiteral("105");   // 불고기 정식

void Say(const QString& text) {
  std::printf("demo_road: %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

QString g_shots;
QRect g_screenArea;  // the main window's place on the display

// What the display shows over the main window's place: the main window, or
// the picker and the dialogs laid over it.
void Shot(const char* name) {
  if (g_shots.isEmpty()) return;
  // As a guest sees the page once its pictures are decoded.
  for (int i = 0; i < 200 && PendingPictures() > 0; ++i) QTest::qWait(50);
  QTest::qWait(150);  // the last repaint reaches the display
  const QString path = QDir(g_shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  const QRect& r = g_screenArea;
  if (QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path))
    Say(QStringLiteral("screenshot ") + path);
}

bool Fail(const QString& why) {
  Say(QStringLiteral("not reached: ") + why);
  return false;
}

// Waits until the picker's visit has started: catalogue read, tiles shown,
// countdown running.
bool VisitStarted(MenuSelectWindow& p) {
  for (int i = 0; i < 200 && (p.m_FirstActivated || !p.Timer3.isActive()); ++i) QTest::qWait(50);
  return !p.m_FirstActivated && p.Timer3.isActive();
}

MenuTile* TileOf(MenuSelectWindow& p, const QString& code) {
  for (MenuTile* t : p.picMenu)
    if (t->tag == code && t->isVisibleTo(&p)) return t;
  return nullptr;
}

// In the option dialog: the hottest of the first group and the first extra
// of the second, then add.
// A dialog of the other kind is cancelled.
template <class Dialog>
Dialog* Expect(QWidget& window, const char* what) {
  if (auto* d = dynamic_cast<Dialog*>(&window)) return d;
  Say(QStringLiteral("not the ") + QString::fromUtf8(what));
  if (auto* other = dynamic_cast<ItemDialogBase*>(&window)) Tap(*other, other->CmdLabel[0]);
  return nullptr;
}

void InOptionDialog(QWidget& window) {
  auto* d = Expect<OptionItemDialog>(window, "option dialog");
  if (!d) return;
  QTest::qWait(200);
  auto& hot = d->cols[0].AddMenu_Option;
  if (hot.size() > 2 && hot[2]->isVisibleTo(d)) Tap(*d, hot[2]);
  auto& extra = d->cols[1].AddMenu_Check;
  if (!extra.empty() && extra[0]->isVisibleTo(d)) Tap(*d, extra[0]);
  Say(QStringLiteral("option dialog: ") + d->메뉴이름->caption() + QStringLiteral(", total ") + d->Total->caption());
  Shot("3-option-dialog");
  Tap(*d, d->CmdLabel[3]);
}

// In the plain dialog: one more, then add.
void InPlainDialog(QWidget& window) {
  auto* d = Expect<PlainItemDialog>(window, "plain dialog");
  if (!d) return;
  QTest::qWait(200);
  Tap(*d, d->SetNum_Add[1]);
  Say(QStringLiteral("plain dialog: ") + d->메뉴이름->caption() + QStringLiteral(" x ") + d->SetNum->caption());
  Shot("4-plain-dialog");
  Tap(*d, d->CmdLabel[3]);
}

bool g_picked = false;

void InPicker(QWidget& window) {
  auto* p = dynamic_cast<MenuSelectWindow*>(&window);
  if (!p) return Say(QStringLiteral("the picker did not open"));
  auto leave = [p](const QString& why) {
    Say(why);
    Tap(*p, p->CmdLabel[6]);  // cancel
  };
  if (!VisitStarted(*p)) return leave(QStringLiteral("the picker's catalogue was not shown"));
  Shot("2-picker");
  for (const auto& [code, dialog] : {std::pair{kOptionMenu, &InOptionDialog}, std::pair{kPlainMenu, &InPlainDialog}}) {
    MenuTile* tile = TileOf(*p, code);
    if (!tile) return leave(QStringLiteral("no tile for menu ") + code);
    guest::WhenModalShows(dialog);
    Tap(*p, tile);  // returns once the dialog has closed
  }
  Say(QStringLiteral("picker cart: ") + p->m_SELECTED);
  Shot("5-picker-cart");
  g_picked = true;
  Tap(*p, p->CmdLabel[7]);  // 선택완료
}

// What the operator's press of the settings window's picture download does.
bool FetchPictures() {
  if (!Main()) return Fail(QStringLiteral("the program's start"));
  if (!guest::LogIn(QStringLiteral("demo"), QStringLiteral("demo1234")))
    return Fail(QStringLiteral("the main window (login refused?)"));
  DownloadServerPictures();
  const QStringList pictures = QDir(G.m_MenuImagePath).entryList(QDir::Files);
  Say(QStringLiteral("the store's pictures fetched into menu_img: ") + pictures.join(u' '));
  return !pictures.isEmpty();
}

bool Road() {
  if (!Main()) return Fail(QStringLiteral("the program's start"));
  Say(QStringLiteral("log in as demo"));
  if (!guest::LogIn(QStringLiteral("demo"), QStringLiteral("demo1234")))
    return Fail(QStringLiteral("the main window (login refused?)"));
  MainWindow& w = MainForm();
  if (!QTest::qWaitForWindowExposed(&w)) return Fail(QStringLiteral("the main window shown"));
  g_screenArea = w.geometry();
  for (int i = 0; i < 100 && w.m_FirstActivated; ++i) QTest::qWait(50);
  if (w.picFrame[4]->isVisibleTo(&w)) return Fail(QStringLiteral("the start screen: the store is closed"));
  Shot("0-start");

  guest::EnterNumber(w, QStringLiteral("12345678"));
  Say(QStringLiteral("keypad shows ") + w.lblPhone[0]->caption());
  Shot("1-keypad");
  guest::WhenModalShows(&InPicker);
  Tap(w, guest::KeypadEnd(w));  // the menu key: returns once the picker has closed
  if (!g_picked || !G.m_OrderSelected) return Fail(QStringLiteral("the picker's hand-back"));
  Say(QStringLiteral("cart handed back: ") + G.m_OrderCart);
  if (w.m_CurrentScreen == 2) {
    // Three adults and a child (men and women, or a total of four): the
    // "+" keys of the two rows of the panel shown.
    const int first = w.m_PersonTypes == 1 ? 4 : w.m_PersonTypes == 2 ? 10 : 1;
    const int second = w.m_PersonTypes == 0 ? first : first + 3;
    for (int i = 0; i < 3; ++i) Tap(w, w.CMD3[size_t(first)]);
    Tap(w, w.CMD3[size_t(second)]);
    if (w.picFrame2[3]->isVisibleTo(&w)) Tap(w, w.opt합셕[0]);
    Shot("6-party-size");
    Tap(w, w.BTN3[0]);
  }
  if (w.m_CurrentScreen != 3) return Fail(QStringLiteral("the completion screen"));
  Say(QStringLiteral("completion: ") + w.lblWaitTitle->caption() + QStringLiteral(" / ") +
      QString(w.lblWaitSCM->caption()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
  Shot("7-completion");
  const bool registered = w.lblWaitTitle->caption() == u"접수 완료";
  // The countdown at ten times its pace.
  w.Timer_Closer.setInterval(100);
  w.Timer_Closer.start();
  for (int i = 0; i < 50 && w.m_CurrentScreen == 3; ++i) QTest::qWait(100);
  if (w.m_CurrentScreen == 3) return Fail(QStringLiteral("the reset after the countdown"));
  Shot("8-after-countdown");
  Say(QStringLiteral("back on the first screen; waiting teams ") + w.lbl현재대기팀수[0]->caption());
  return registered;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  InstallDefaultFont();
  const bool fetch = argc > 1 && qstrcmp(argv[1], "--fetch-pictures") == 0;
  if (argc > 1 && !fetch) g_shots = QString::fromLocal8Bit(argv[1]);
  if (!g_shots.isEmpty()) QDir().mkpath(g_shots);
  const QString folder = qEnvironmentVariable("KIOSK_PROGRAM_FOLDER");
  if (!folder.isEmpty()) SetProgramFolder(folder);
  // The real pickers and item dialogs, as the kiosk's own start installs them.
  InstallMenuPickers();
  InstallItemDialogs();
  const bool ok = fetch ? FetchPictures() : Road();
  SetMenuPickerMaker({});
  DestroyAllForms();
  return ok ? 0 : 1;
}
