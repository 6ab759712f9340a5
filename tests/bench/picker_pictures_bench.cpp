// picker_pictures_bench [--photos DIR] [--later N] [--budget-seconds S] [--idle-seconds S]
//                       [--guest tab3 | flip]:
// what menu pictures cost the picker. The local store service serves a
// generated catalogue of 48 menus in four tabs of 20, 12, 8 and 8; the
// photos of DIR (none without it) are dealt out over the 48 menus in name
// order and put into menu_img before the start as the settings window's
// download leaves them (each named by its menu's code with ".png", whatever
// it holds). One run of the kiosk's own start in a fresh program folder,
// driven through its windows under X:
//   - the login, then the start screen shown for S seconds (default 60), or
//     until no picture decode has been pending for a second (at least 2 s);
//   - the first opening: from the menu key's release to the last paint of
//     the shown tiles' pictures once each of them holds its final picture
//     (every shown tile's picture box painted since the release, with the
//     picture it holds; no decode pending; no tile painted for 300 ms);
//     then a tap on the 12-tile tab and one back on the 20-tile tab, timed
//     the same way from the tap's release; then cancel;
//   - N later openings (default 2) the same way, fewer once S seconds
//     (default 300) have passed since the first menu key;
//   - the peak resident memory of the whole run and of the picker phase
//     (the first menu key to the end: the peak is set back just before it).
// A picker that hides itself before its tiles are drawn (its countdown ran
// out) ends that opening: the step's time is then the time to its hiding,
// and "closed_itself" says so. Prints one "name value" line per figure;
// the later figures are medians. The start screen and each step also wait
// for the picture decodes pending, and the run's decodes are counted.
// With --guest, one guest right after the login instead (the pictures not
// yet decoded ahead): the menu key, then, once the picker's first page is
// drawn, a tap on tab 3 (tab3), or taps on tabs 1, 2 and 3 a second apart
// (flip); the figure is the time from tab 3's release to the last paint of
// its tiles once each holds its picture (tab3_ms), with the tiles that still
// showed the placeholder 20 s after the release.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "common/widgets/fonts.h"
#include "common/widgets/picture_requests.h"
#include "guest_steps.h"
#include "kiosk_run.h"
#include "main_window/frm_main.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "startup/main_entry.h"
#include "support/runtime_folder.h"

// The pictures decoded off the window's thread, once each (picture_requests.h),
// or, before it, as the tiles were filled.

namespace {

using namespace kiosk;

// The generated catalogue: menu 100000 + i, in four categories of these sizes.
constexpr int kTabs[] = {20, 12, 8, 8};
constexpr int kMenus = 48;

QElapsedTimer g_clock;

// Notes the main window's first paint, each tap's release and every paint of
// a tile's picture box since it.
class Watch : public QObject {
 public:
  struct Paints {
    qint64 key = 0;   // the picture's cache key when last painted
    qint64 last = 0;  // the last paint
  };
  std::optional<qint64> mainPainted;
  std::optional<qint64> released;
  std::map<const QObject*, Paints> boxes;
  std::map<const QObject*, qint64> before;  // the tiles' pictures at the tap, when the picker is open
  qint64 lastPaint = 0;

  // The next release starts a step: the paints before it are forgotten.
  void Arm(const MenuSelectWindow* open = nullptr) {
    armed_ = true;
    released.reset();
    boxes.clear();
    before.clear();
    if (open)
      for (const MenuTile* tile : open->picMenu) before[tile->메뉴사진] = tile->메뉴사진->picture().cacheKey();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const qint64 now = g_clock.nsecsElapsed();
    if (e->type() == QEvent::MouseButtonRelease && armed_) {
      armed_ = false;
      released = now;
    } else if (e->type() == QEvent::Paint) {
      if (!mainPainted && dynamic_cast<MainWindow*>(o)) mainPainted = now;
      if (auto* box = dynamic_cast<ImageBox*>(o); box && dynamic_cast<MenuTile*>(box->parent())) {
        boxes[o] = {box->picture().cacheKey(), now};
        lastPaint = now;
      }
    }
    return false;
  }

 private:
  bool armed_ = false;
};

struct Step {
  double ms = -1;
  bool closed = false;  // the picker hid itself first
  int placeholders = 0;  // shown tiles left with the placeholder
};

Step Settle(MenuSelectWindow& p, Watch& watch) {
  Step step;
  constexpr qint64 kQuietNs = 300'000'000;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1800 * 1000) {
    QTest::qWait(20);
    const qint64 now = g_clock.nsecsElapsed();
    if (!watch.released) continue;
    if (!p.isVisible()) {
      step.ms = double(now - *watch.released) / 1e6;
      step.closed = true;
      return step;
    }
    if (PendingPictures() > 0 || now - watch.lastPaint < kQuietNs) continue;
    qint64 last = *watch.released;
    int placeholders = 0;
    bool all = true;
    for (MenuTile* tile : p.picMenu) {
      if (!tile->isVisibleTo(&p)) continue;
      const auto it = watch.boxes.find(tile->메뉴사진);
      const qint64 key = tile->메뉴사진->picture().cacheKey();
      // A tile whose picture the tap left as it was needs no paint.
      const auto kept = watch.before.find(tile->메뉴사진);
      const bool unchanged = kept != watch.before.end() && kept->second == key && tile->isVisible();
      if (it == watch.boxes.end() ? !unchanged : it->second.key != key) {
        all = false;
        break;
      }
      if (it != watch.boxes.end()) last = std::max(last, it->second.last);
      placeholders += key == p.imgList[2].cacheKey();
    }
    if (!all) continue;
    step.ms = double(last - *watch.released) / 1e6;
    step.placeholders = placeholders;
    return step;
  }
  return step;
}

// For the guest right after the login: until every shown tile holds its
// picture (no placeholder) and has been painted with it since the release;
// other decodes may still be pending. The tiles left with the placeholder
// at `countAt` seconds after the release are counted.
Step SettleShown(MenuSelectWindow& p, Watch& watch, int countAt, int* placeholdersThen) {
  Step step;
  *placeholdersThen = -1;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1800 * 1000) {
    QTest::qWait(20);
    const qint64 now = g_clock.nsecsElapsed();
    if (!watch.released) continue;
    if (!p.isVisible()) {
      step.ms = double(now - *watch.released) / 1e6;
      step.closed = true;
      return step;
    }
    qint64 last = *watch.released;
    int placeholders = 0;
    bool all = true;
    for (MenuTile* tile : p.picMenu) {
      if (!tile->isVisibleTo(&p)) continue;
      const qint64 key = tile->메뉴사진->picture().cacheKey();
      const auto it = watch.boxes.find(tile->메뉴사진);
      if (key == p.imgList[2].cacheKey()) ++placeholders;
      if (key == p.imgList[2].cacheKey() || it == watch.boxes.end() || it->second.key != key) all = false;
      else last = std::max(last, it->second.last);
    }
    if (*placeholdersThen < 0 && now - *watch.released >= qint64(countAt) * 1'000'000'000) *placeholdersThen = placeholders;
    if (!all && PendingPictures() > 0) continue;
    step.ms = double(last - *watch.released) / 1e6;
    step.placeholders = placeholders;
    if (*placeholdersThen < 0) *placeholdersThen = placeholders;
    return step;
  }
  return step;
}

int Fail(const char* why) {
  std::fprintf(stderr, "picker_pictures_bench: %s\n", why);
  return 1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Options {
  QString photos;
  int later = 2;
  int budgetSeconds = 300;
  int idleSeconds = 60;
  QString guest;  // "tab3" or "flip": one guest right after the login
  QString storeService = QStringLiteral(KIOSK_STORE_SERVICE);
};

// The guest right after the login (see the top).
int RightAfterTheLogin(MainWindow& w, Watch& watch, bool flip) {
  guest::EnterNumber(w, QStringLiteral("12345678"));
  Step tab3;
  int placeholdersAt20 = -1;
  bool shown = false;
  guest::WhenModalShows(
      [&](QWidget& window) {
        auto* p = dynamic_cast<MenuSelectWindow*>(&window);
        if (!p) return;
        shown = true;
        // Usable once its first page is drawn (the tiles named).
        for (int i = 0; i < 3000 && (!p->isEnabled() || p->picMenu[0]->메뉴이름->caption().isEmpty()); ++i)
          QTest::qWait(10);
        if (flip)
          for (int k : {0, 1}) guest::Tap(*p, p->대분류[size_t(k)], 1000);
        watch.Arm(p);
        guest::Tap(*p, p->대분류[2], 0);
        tab3 = SettleShown(*p, watch, 20, &placeholdersAt20);
        if (p->isVisible()) guest::Tap(*p, p->CmdLabel[6], 0);  // cancel
      },
      120);
  guest::Tap(w, guest::KeypadEnd(w), 0);  // returns once the picker has closed
  if (!shown) return Fail("the picker did not open");
  bench::Print("tab3_ms", tab3.ms);
  bench::Print("closed_itself", tab3.closed ? 1 : 0);
  bench::Print("placeholders_at_20s", placeholdersAt20);
  bench::Print("picture_decodes", double(PictureDecodes()));
  return 0;
}

int Run(const Options& o) {
  bench::ProgramFolder folder;
  if (!folder.Make()) return Fail("no program folder");
  const QDir pictures(QDir(folder.Program()).filePath(QStringLiteral("menu_img")));
  QDir().mkpath(pictures.path());
  if (!o.photos.isEmpty()) {
    const QDir from(o.photos);
    const QStringList names = from.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) return Fail("no photos");
    qint64 bytes = 0;
    for (int i = 0; i < kMenus; ++i) {
      const QString source = from.filePath(names[i % names.size()]);
      if (!QFile::copy(source, pictures.filePath(QString::number(100000 + i) + QStringLiteral(".png"))))
        return Fail("cannot copy a photo");
      bytes += QFileInfo(source).size();
    }
    bench::Print("photos", double(names.size()));
    bench::Print("picture_MB_on_disk", double(bytes) / 1e6);
  }
  QString tabs;
  for (int n : kTabs) tabs += (tabs.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(n);
  QProcess service;
  if (!bench::StartStoreService(service, o.storeService, folder, {QStringLiteral("--menus"), tabs}))
    return Fail("the store service did not start");

  Watch watch;
  int code = 0;
  [&] {
    const bench::KioskWindows windows(watch);
    if (!Main()) return void(code = Fail("the program's start"));
    if (!guest::LogIn(QStringLiteral("demo"), QStringLiteral("demo1234"))) return void(code = Fail("the login"));
    for (int i = 0; i < 6000 && !watch.mainPainted; ++i) QTest::qWait(10);
    if (!watch.mainPainted) return void(code = Fail("the main window's paint"));
    MainWindow& w = MainForm();
    for (int i = 0; i < 500 && w.m_FirstActivated; ++i) QTest::qWait(10);

    if (!o.guest.isEmpty()) return void(code = RightAfterTheLogin(w, watch, o.guest == u"flip"));

    // The start screen, as it waits for the first guest.
    QElapsedTimer idle;
    idle.start();
    qint64 quietSince = 0;
    while (idle.elapsed() < qint64(o.idleSeconds) * 1000) {
      QTest::qWait(100);
      if (PendingPictures() > 0) quietSince = idle.elapsed();
      else if (idle.elapsed() >= 2000 && idle.elapsed() - quietSince >= 1000) break;
    }
    bench::Print("start_screen_s", double(idle.elapsed()) / 1000);
    const double startPeakMB = double(bench::StatusKb("VmHWM:")) / 1024;
    bench::ResetPeakMemory();

    guest::EnterNumber(w, QStringLiteral("12345678"));
    std::vector<Step> opens, tab12s, tab20s;
    int closedItself = 0;
    QElapsedTimer phase;
    phase.start();
    for (int opening = 0; opening <= o.later; ++opening) {
      if (opening > 0 && phase.elapsed() > qint64(o.budgetSeconds) * 1000) break;
      bool shown = false;
      guest::WhenModalShows(
          [&](QWidget& window) {
            auto* p = dynamic_cast<MenuSelectWindow*>(&window);
            if (!p) return;
            shown = true;
            const Step open = Settle(*p, watch);
            opens.push_back(open);
            if (open.closed) return void(++closedItself);
            for (auto* steps : {&tab12s, &tab20s}) {
              watch.Arm(p);
              guest::Tap(*p, p->대분류[steps == &tab12s ? 1 : 0], 0);
              const Step tab = Settle(*p, watch);
              steps->push_back(tab);
              if (tab.closed) return void(++closedItself);
            }
            guest::Tap(*p, p->CmdLabel[6], 0);  // cancel
          },
          120);
      watch.Arm();
      guest::Tap(w, guest::KeypadEnd(w), 0);  // returns once the picker has closed
      if (!shown) return void(code = Fail("the picker did not open"));
    }
    const double pickerPeakMB = double(bench::StatusKb("VmHWM:")) / 1024;

    auto print = [](const char* name, const std::vector<Step>& steps, size_t from, size_t to) {
      std::vector<double> ms;
      for (size_t i = from; i < std::min(to, steps.size()); ++i) ms.push_back(steps[i].ms);
      if (!ms.empty()) bench::Print(name, Median(ms));
    };
    print("first_open_ms", opens, 0, 1);
    print("first_tab12_ms", tab12s, 0, 1);
    print("first_tab20_ms", tab20s, 0, 1);
    print("later_open_ms", opens, 1, opens.size());
    print("later_tab12_ms", tab12s, 1, tab12s.size());
    print("later_tab20_ms", tab20s, 1, tab20s.size());
    bench::Print("later_openings", double(std::max<size_t>(opens.size(), 1) - 1));
    bench::Print("closed_itself", closedItself);
    bench::Print("placeholder_tiles", opens.empty() ? -1 : opens.back().placeholders);
    bench::Print("picture_decodes", double(PictureDecodes()));
    bench::Print("run_peak_MB", std::max(startPeakMB, pickerPeakMB));
    bench::Print("picker_peak_MB", pickerPeakMB);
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
  Options o;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const QString& a = args[i];
    const QString& v = args[i + 1];
    if (a == u"--photos") o.photos = v;
    else if (a == u"--later") o.later = v.toInt();
    else if (a == u"--budget-seconds") o.budgetSeconds = v.toInt();
    else if (a == u"--idle-seconds") o.idleSeconds = v.toInt();
    else if (a == u"--guest" && (v == u"tab3" || v == u"flip")) o.guest = v;
    else if (a == u"--store-service") o.storeService = v;
    else return Fail("unknown option");
  }
  return Run(o);
}
