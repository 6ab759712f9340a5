// catalogue_bench --menus N: what a store's catalogue size costs the kiosk,
// against the local store service serving a generated catalogue of N menus
// (three option groups each). One run of the kiosk's own start in a fresh
// program folder, driven through its windows:
//   - login: from the login key's tap to the main window's first paint
//     (the login request, the category and menu catalogues, the switches);
//   - picker: from the menu key's tap to the first paint of the picker whose
//     visit has started (catalogues read again, tabs and tiles filled);
//   - the peak resident memory of the run (VmHWM);
//   - the log bytes of one 15-second refresh on the start screen, as a day
//     of them, and of one picker opening.
// Prints one "name value" line per figure. The windows are activated when
// shown, as a window manager does (Xvfb has none).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "common/widgets/fonts.h"
#include "common/widgets/form_base.h"
#include "guest_steps.h"
#include "main_window/frm_main.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "platform/program_folder.h"
#include "platform/user_settings.h"
#include "startup/main_entry.h"
#include "support/runtime_folder.h"

namespace {

using namespace kiosk;

QElapsedTimer g_clock;

// Activates each kiosk window when it is shown, and notes the first paints
// that the figures end at.
class Watch : public QObject {
 public:
  std::optional<qint64> mainPainted, pickerUsable;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      if (auto* form = dynamic_cast<FormBase*>(o); form && form->isWindow()) {
        QPointer<QWidget> w(form);
        QTimer::singleShot(0, [w] {
          if (w && w->isVisible()) w->activateWindow();
        });
      }
    } else if (e->type() == QEvent::Paint) {
      if (!mainPainted && dynamic_cast<MainWindow*>(o)) mainPainted = g_clock.nsecsElapsed();
      if (auto* p = dynamic_cast<MenuSelectWindow*>(o);
          p && !pickerUsable && !p->m_FirstActivated && p->Timer3.isActive())
        pickerUsable = g_clock.nsecsElapsed();
    }
    return false;
  }
};

long StatusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  return -1;
}

qint64 LogBytes(const QDir& folder) {
  qint64 n = 0;
  for (const QFileInfo& f : folder.entryInfoList({QStringLiteral("*.log")}, QDir::Files)) n += f.size();
  return n;
}

bool WaitFor(const std::optional<qint64>& mark, int seconds) {
  for (int i = 0; i < seconds * 100 && !mark; ++i) QTest::qWait(10);
  return bool(mark);
}

int Fail(const char* why) {
  std::fprintf(stderr, "catalogue_bench: %s\n", why);
  return 1;
}

void Print(const char* name, double value) { std::printf("%s %.3f\n", name, value); }

int Run(int menus, const QString& storeService) {
  QTemporaryDir work;
  const QDir dir(work.path());
  const QString program = dir.filePath(QStringLiteral("program"));
  QDir().mkpath(program);
  SetProgramFolder(program);
  SetUserConfigFolder(dir.filePath(QStringLiteral("user/fsPelvo")));
  const QDir skins(QStringLiteral(KIOSK_SKIN_DIR));
  const QDir copy(QDir(program).filePath(QStringLiteral("skin2")));
  QDir().mkpath(copy.path());
  for (const QString& name : skins.entryList(QDir::Files)) QFile::copy(skins.filePath(name), copy.filePath(name));
  QFile cfg(QDir(program).filePath(QStringLiteral("Dovrane.cfg")));
  if (!cfg.open(QIODevice::WriteOnly)) return Fail("no configuration file");
  cfg.write("[Set]\r\nScreenSize=0\r\nUseDualMonitor=0\r\nUseLogo=0\r\n");
  cfg.close();

  QProcess service;
  service.start(storeService, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--https-port"),
                               QStringLiteral("0"), QStringLiteral("--pki-dir"), dir.filePath(QStringLiteral("pki")),
                               QStringLiteral("--install-ini"), QDir(program).filePath(QStringLiteral("install.ini")),
                               QStringLiteral("--menus"), QString::number(menus)});
  QByteArray said;
  while (!said.contains("ready\n") && service.waitForReadyRead(20000)) said += service.readAllStandardOutput();
  if (!said.contains("ready\n")) return Fail("the store service did not start");

  Watch watch;
  qApp->installEventFilter(&watch);
  InstallMenuPickers();
  InstallItemDialogs();
  int code = 0;
  [&] {
    if (!Main()) return void(code = Fail("the program's start"));
    const qint64 loginTap = g_clock.nsecsElapsed();
    if (!guest::LogIn(QStringLiteral("demo"), QStringLiteral("demo1234"))) return void(code = Fail("the login"));
    if (!WaitFor(watch.mainPainted, 60)) return void(code = Fail("the main window's paint"));
    Print("login_to_main_window_ms", double(*watch.mainPainted - loginTap) / 1e6);
    MainWindow& w = MainForm();
    for (int i = 0; i < 500 && w.m_FirstActivated; ++i) QTest::qWait(10);
    w.Timer_Refresh.stop();  // its ticks are made below

    // The polls on the start screen; the first after the login may differ.
    w.Timer_Refresh_Timer();
    const qint64 beforePolls = LogBytes(QDir(program));
    constexpr int kPolls = 4;
    for (int i = 0; i < kPolls; ++i) w.Timer_Refresh_Timer();
    const double perPoll = double(LogBytes(QDir(program)) - beforePolls) / kPolls;
    Print("log_bytes_per_poll", perPoll);
    Print("log_MB_per_day_idle", perPoll * (86400.0 / 15) / 1e6);

    guest::EnterNumber(w, QStringLiteral("12345678"));
    const qint64 beforePicker = LogBytes(QDir(program));
    bool usable = false;
    guest::WhenModalShows(
        [&](QWidget& window) {
          auto* p = dynamic_cast<MenuSelectWindow*>(&window);
          if (!p) return;
          usable = WaitFor(watch.pickerUsable, 60);
          guest::Tap(*p, p->CmdLabel[6]);  // cancel
        },
        60);
    const qint64 menuTap = g_clock.nsecsElapsed();
    guest::Tap(w, guest::KeypadEnd(w), 0);  // returns once the picker has closed
    if (!usable) return void(code = Fail("the picker"));
    Print("menu_key_to_usable_picker_ms", double(*watch.pickerUsable - menuTap) / 1e6);
    Print("log_MB_per_picker_opening", double(LogBytes(QDir(program)) - beforePicker) / 1e6);
    Print("peak_rss_MB", double(StatusKb("VmHWM:")) / 1024);
  }();
  SetMenuPickerMaker({});
  DestroyAllForms();
  qApp->removeEventFilter(&watch);
  service.terminate();
  service.waitForFinished(5000);
  SetUserConfigFolder(QString());
  SetProgramFolder(QString());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  kiosk::test::PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  g_clock.start();
  InstallDefaultFont();
  int menus = 500;
  QString storeService = QStringLiteral(KIOSK_STORE_SERVICE);
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--menus")
      menus = args[i + 1].toInt();
    else if (args[i] == u"--store-service")
      storeService = args[i + 1];
  }
  std::printf("menus %d\n", menus);
  return Run(menus, storeService);
}
