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
// Prints one "name value" line per figure.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <optional>

#include "common/widgets/fonts.h"
#include "guest_steps.h"
#include "kiosk_run.h"
#include "main_window/frm_main.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "startup/main_entry.h"
#include "support/runtime_folder.h"

namespace {

using namespace kiosk;

QElapsedTimer g_clock;

// Notes the first paints that the figures end at.
class Watch : public QObject {
 public:
  std::optional<qint64> mainPainted, pickerUsable;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      if (!mainPainted && dynamic_cast<MainWindow*>(o)) mainPainted = g_clock.nsecsElapsed();
      if (auto* p = dynamic_cast<MenuSelectWindow*>(o);
          p && !pickerUsable && !p->m_FirstActivated && p->Timer3.isActive())
        pickerUsable = g_clock.nsecsElapsed();
    }
    return false;
  }
};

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

int Run(int menus, const QString& storeService) {
  bench::ProgramFolder folder;
  if (!folder.Make()) return Fail("no program folder");
  const QString program = folder.Program();
  QProcess service;
  if (!bench::StartStoreService(service, storeService, folder, {QStringLiteral("--menus"), QString::number(menus)}))
    return Fail("the store service did not start");

  Watch watch;
  int code = 0;
  [&] {
    const bench::KioskWindows windows(watch);
    if (!Main()) return void(code = Fail("the program's start"));
    const qint64 loginTap = g_clock.nsecsElapsed();
    if (!guest::LogIn(QStringLiteral("demo"), QStringLiteral("demo1234"))) return void(code = Fail("the login"));
    if (!WaitFor(watch.mainPainted, 60)) return void(code = Fail("the main window's paint"));
    bench::Print("login_to_main_window_ms", double(*watch.mainPainted - loginTap) / 1e6);
    MainWindow& w = MainForm();
    for (int i = 0; i < 500 && w.m_FirstActivated; ++i) QTest::qWait(10);
    w.Timer_Refresh.stop();  // its ticks are made below

    // The polls on the start screen; the first after the login may differ.
    w.Timer_Refresh_Timer();
    const qint64 beforePolls = LogBytes(QDir(program));
    constexpr int kPolls = 4;
    for (int i = 0; i < kPolls; ++i) w.Timer_Refresh_Timer();
    const double perPoll = double(LogBytes(QDir(program)) - beforePolls) / kPolls;
    bench::Print("log_bytes_per_poll", perPoll);
    bench::Print("log_MB_per_day_idle", perPoll * (86400.0 / 15) / 1e6);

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
    bench::Print("menu_key_to_usable_picker_ms", double(*watch.pickerUsable - menuTap) / 1e6);
    bench::Print("log_MB_per_picker_opening", double(LogBytes(QDir(program)) - beforePicker) / 1e6);
    bench::Print("peak_rss_MB", double(bench::StatusKb("VmHWM:")) / 1024);
  }();
  service.terminate();
  service.waitForFinished(5000);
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
