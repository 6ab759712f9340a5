// demo_road <screenshot folder>: one guest through the kiosk's own windows,
// for the demo without a display. It runs the program's start in the
// program folder given by KIOSK_PROGRAM_FOLDER (install.ini, Dovrane.cfg,
// skin2, as scripts/demo lays it out), logs in with the demo account, and
// taps its way through the start screen, the keypad, the menu key (a
// picker stand-in hands back a cart of the loaded catalogue), the party
// size and the seating question to the submit; then it lets the completion
// countdown run out. A screenshot of every screen goes to the folder.
// Exit code 0 when the guest was registered and the window reset.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "common/state.h"
#include "common/widgets/fonts.h"
#include "main_window/frm_main.h"
#include "platform/program_folder.h"
#include "reception/guest_road.h"
#include "reception/menu_picker.h"
#include "startup/frm_login.h"
#include "startup/main_entry.h"

namespace {

using namespace kiosk;

void Say(const QString& text) {
  std::printf("demo_road: %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

// Until the real picker is built: hands back two of a dish of the demo
// store's catalogue, as a guest who picked them would.
class DemoPicker final : public MenuPicker {
 public:
  void ShowModal() override {
    G.m_OrderCart = QStringLiteral("김치찌개◈1◈2◈9000◈18000");
    G.m_OrderSelected = true;
    Say(QStringLiteral("picker hands back: ") + G.m_OrderCart);
  }
};

QString g_shots;
void Shot(QWidget& w, const char* name) {
  if (g_shots.isEmpty()) return;
  const QString path = QDir(g_shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  if (w.grab().save(path)) Say(QStringLiteral("screenshot ") + path);
}

void Tap(QWidget& window, QWidget* control) {
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, control->rect().center()));
  QTest::qWait(60);  // a person's pace, and the repaint
}

bool Fail(const QString& why) {
  Say(QStringLiteral("not reached: ") + why);
  return false;
}

bool Road() {
  if (!Main()) return Fail(QStringLiteral("the program's start"));
  LoginWindow& login = LoginForm();
  if (!QTest::qWaitForWindowExposed(&login)) return Fail(QStringLiteral("the login window"));
  QTest::qWait(100);
  login.ID->setText(QStringLiteral("demo"));
  login.PW->setText(QStringLiteral("demo1234"));
  Say(QStringLiteral("log in as demo"));
  QTest::mouseClick(login.windowHandle(), Qt::LeftButton, {}, login.lblLogin->geometry().center());
  if (!MainFormLoaded()) return Fail(QStringLiteral("the main window (login refused?)"));
  MainWindow& w = MainForm();
  if (!QTest::qWaitForWindowExposed(&w)) return Fail(QStringLiteral("the main window shown"));
  QTest::qWait(200);
  if (w.picFrame[4]->isVisibleTo(&w)) return Fail(QStringLiteral("the start screen: the store is closed"));
  Shot(w, "1-start");

  Tap(w, w.BTN[0]);
  for (QChar c : QStringLiteral("12345678")) Tap(w, w.BTN2[size_t(c.digitValue())]);
  Say(QStringLiteral("keypad shows ") + w.lblPhone[0]->caption());
  Shot(w, "2-keypad");
  Tap(w, w.BTN2[w.BTN2[14]->isVisibleTo(&w) ? 14 : 13]);
  if (w.m_CurrentScreen == 2) {
    // Three adults and a child (men and women, or a total of four): the
    // "+" keys of the two rows of the panel shown.
    const int first = w.m_PersonTypes == 1 ? 4 : w.m_PersonTypes == 2 ? 10 : 1;
    const int second = w.m_PersonTypes == 0 ? first : first + 3;
    for (int i = 0; i < 3; ++i) Tap(w, w.CMD3[size_t(first)]);
    Tap(w, w.CMD3[size_t(second)]);
    if (w.picFrame2[3]->isVisibleTo(&w)) Tap(w, w.opt합셕[0]);
    Shot(w, "3-party-size");
    Tap(w, w.BTN3[0]);
  }
  if (w.m_CurrentScreen != 3) return Fail(QStringLiteral("the completion screen"));
  Say(QStringLiteral("completion: ") + w.lblWaitTitle->caption() + QStringLiteral(" / ") +
      QString(w.lblWaitSCM->caption()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
  Shot(w, "4-completion");
  const bool registered = w.lblWaitTitle->caption() == u"접수 완료";
  // The countdown at ten times its pace.
  w.Timer_Closer.setInterval(100);
  w.Timer_Closer.start();
  for (int i = 0; i < 50 && w.m_CurrentScreen == 3; ++i) QTest::qWait(100);
  if (w.m_CurrentScreen == 3) return Fail(QStringLiteral("the reset after the countdown"));
  Shot(w, "5-after-countdown");
  Say(QStringLiteral("back on the first screen; waiting teams ") + w.lbl현재대기팀수[0]->caption());
  return registered;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallDefaultFont();
  if (argc > 1) g_shots = QString::fromLocal8Bit(argv[1]);
  if (!g_shots.isEmpty()) QDir().mkpath(g_shots);
  const QString folder = qEnvironmentVariable("KIOSK_PROGRAM_FOLDER");
  if (!folder.isEmpty()) SetProgramFolder(folder);
  SetMenuPickerMaker([](bool) { return std::make_unique<DemoPicker>(); });
  const bool ok = Road();
  DestroyAllForms();
  return ok ? 0 : 1;
}
