// download_pictures_bench --photos DIR --mode ahead|download: the peak memory
// of the menu pictures' decodes, as the settings window's download makes
// them against decoding the same photos ahead after the login. The local
// store service serves a generated catalogue of as many menus as DIR holds
// photos, each its own photo. One run of the kiosk's own start in a fresh
// program folder:
//   - ahead: the photos in menu_img before the start, as the download
//     leaves them; the login, which decodes them ahead;
//   - download: menu_img empty; the login, then the download
//     (DownloadServerPictures: each photo checked, written, decoded ahead).
// The peak resident memory (VmHWM) is set back just before the login; the
// figure is its rise until no decode is pending. Prints one "name value"
// line per figure.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>

#include "admin/picture_download.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "common/widgets/picture_requests.h"
#include "guest_steps.h"
#include "kiosk_run.h"
#include "startup/main_entry.h"
#include "support/runtime_folder.h"

namespace {

using namespace kiosk;

// Lets window events run until no decode has been pending for a second.
void UntilDecoded() {
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < 1000) {
    QTest::qWait(50);
    if (PendingPictures() > 0) quiet.restart();
  }
}

int Fail(const char* why) {
  std::fprintf(stderr, "download_pictures_bench: %s\n", why);
  return 1;
}

int Run(const QString& photos, bool download, const QString& storeService) {
  const QStringList names = QDir(photos).entryList(QDir::Files, QDir::Name);
  if (names.isEmpty()) return Fail("no photos");
  bench::ProgramFolder folder;
  if (!folder.Make()) return Fail("no program folder");
  const QDir pictures(QDir(folder.Program()).filePath(QStringLiteral("menu_img")));
  QDir().mkpath(pictures.path());
  // The generated menus are 100000, 100001, ... and get the photos in name order.
  if (!download)
    for (int i = 0; i < names.size(); ++i)
      if (!QFile::copy(QDir(photos).filePath(names[i]), pictures.filePath(QString::number(100000 + i) + QStringLiteral(".png"))))
        return Fail("cannot copy a photo");
  QProcess service;
  if (!bench::StartStoreService(service, storeService, folder,
                                {QStringLiteral("--menus"), QString::number(names.size()), QStringLiteral("--pictures"), photos}))
    return Fail("the store service did not start");

  QObject watch;
  int code = 0;
  [&] {
    const bench::KioskWindows windows(watch);
    if (!Main()) return void(code = Fail("the program's start"));
    UntilDecoded();
    const double before = double(bench::StatusKb("VmRSS:")) / 1024;
    if (!bench::ResetPeakMemory()) return void(code = Fail("the peak memory cannot be set back"));
    QElapsedTimer took;
    took.start();
    if (!guest::LogIn(QStringLiteral("demo"), QStringLiteral("demo1234"))) return void(code = Fail("the login"));
    const int64_t decodesBefore = PictureDecodes();
    if (download) DownloadServerPictures();
    UntilDecoded();
    const QStringList written = pictures.entryList(QDir::Files);
    bench::Print("photos", double(names.size()));
    bench::Print("pictures_in_menu_img", double(written.size()));
    bench::Print("decodes_ahead", double(PictureDecodes() - decodesBefore));  // the checks not counted
    bench::Print("seconds", double(took.elapsed()) / 1000 - 1);  // less the last quiet second
    bench::Print("peak_rise_MB", double(bench::StatusKb("VmHWM:")) / 1024 - before);
  }();
  service.terminate();
  service.waitForFinished(5000);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  BoundThreadMemory();  // as the kiosk's own main does
  kiosk::test::PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  InstallDefaultFont();
  QString photos, mode;
  QString storeService = QStringLiteral(KIOSK_STORE_SERVICE);
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--photos") photos = args[i + 1];
    else if (args[i] == u"--mode") mode = args[i + 1];
    else if (args[i] == u"--store-service") storeService = args[i + 1];
    else return Fail("unknown option");
  }
  if (photos.isEmpty() || (mode != u"ahead" && mode != u"download"))
    return Fail("usage: download_pictures_bench --photos DIR --mode ahead|download");
  return Run(photos, mode == u"download", storeService);
}
