// store_service: the local store web service for tests and the demo.
//
//   store_service [--port N] [--https-port N] [--data FILE] [--charset UTF-8|CP949]
//                 [--cert FILE --key FILE | --pki-dir DIR] [--install-ini FILE] [--menus N | N,N,...]
//                 [--pictures DIR]
//
// Listens on 127.0.0.1 only (port 0 = a free port), prints one line per
// address ("http ...", "https ...", "ca ...") and then "ready", and runs until
// SIGINT or SIGTERM. Without --cert it makes its own test CA and certificate
// (in --pki-dir, else a temporary folder) and prints the CA file to trust.
// --install-ini writes an installation file that points the kiosk at it.
// --menus N serves a generated catalogue of N menus in place of the data
// file's own (benchmarks of large stores); --menus 20,12,8,8 one of as many
// menus in each category, in that order.
// --pictures DIR serves the picture files of DIR as they are (whatever their
// format) as the logo and the menu pictures, in place of drawn ones: the file
// named "logo" (any extension) is the logo, a file named by a menu's code
// ("101.jpg") is that menu's picture, and the folder's other files, in name
// order, are dealt out over the other menus in catalogue order, again from
// the first when they run out.
#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "common/ini.h"
#include "common/installation.h"
#include "store_service.h"

using namespace kiosk;
using namespace kiosk::store;

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "store_service: %s\n", why);
  std::fprintf(stderr,
               "usage: store_service [--port N] [--https-port N] [--data FILE] [--charset UTF-8|CP949]\n"
               "                     [--cert FILE --key FILE | --pki-dir DIR] [--install-ini FILE]\n"
               "                     [--menus N | N,N,...] [--pictures DIR]\n");
  return 2;
}

bool ReadPort(const QString& text, int& port) {
  bool ok = false;
  port = text.toInt(&ok);
  return ok && port >= 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  // Signals are taken by sigwait below; every thread started later inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  ServiceOptions options;
  QString dataFile = DemoStoreDataFile(), pkiDir, installIni;
  std::optional<std::vector<int>> generated;  // one number: that many menus over twelve categories
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (!hasValue) return Usage("missing value");
    const QString v = args[++i];
    if (a == u"--port") {
      if (!ReadPort(v, options.httpPort)) return Usage("bad --port");
    } else if (a == u"--https-port") {
      if (!ReadPort(v, options.httpsPort)) return Usage("bad --https-port");
    } else if (a == u"--data") {
      dataFile = v;
    } else if (a == u"--charset") {
      options.charset = ParseCharset(v) == WireCharset::Cp949 ? Charset::Cp949 : Charset::Utf8;
    } else if (a == u"--cert") {
      options.certFile = v;
    } else if (a == u"--key") {
      options.keyFile = v;
    } else if (a == u"--pki-dir") {
      pkiDir = v;
    } else if (a == u"--install-ini") {
      installIni = v;
    } else if (a == u"--menus") {
      generated.emplace();
      for (const QString& part : v.split(u',')) {
        bool ok = false;
        generated->push_back(part.toInt(&ok));
        if (!ok || generated->back() < 0) return Usage("bad --menus");
      }
    } else if (a == u"--pictures") {
      if (!QFileInfo(v).isDir()) return Usage("--pictures: no such folder");
      options.pictureFolder = v;
    } else {
      return Usage("unknown option");
    }
  }
  if (options.certFile.isEmpty() != options.keyFile.isEmpty()) return Usage("--cert and --key go together");

  QString error;
  std::optional<StoreData> data = LoadStoreData(dataFile, &error);
  if (!data) return Usage(error.toLocal8Bit().constData());
  if (generated && generated->size() == 1) UseGeneratedCatalogue(*data, generated->front());
  else if (generated) UseGeneratedCatalogue(*data, *generated);

  std::unique_ptr<QTemporaryDir> tempPki;
  QString caFile;
  if (options.certFile.isEmpty()) {
    if (pkiDir.isEmpty()) {
      tempPki = std::make_unique<QTemporaryDir>();
      pkiDir = tempPki->path();
    }
    const std::optional<TestPki> pki = MakeTestPki(pkiDir, &error);
    if (!pki) return Usage(error.toLocal8Bit().constData());
    options.certFile = pki->serverCert;
    options.keyFile = pki->serverKey;
    caFile = pki->caFile;
  }

  StoreService service(*data, options);
  if (!service.Start()) return Usage(service.Error().toLocal8Bit().constData());

  if (!installIni.isEmpty()) {
    const QString s = QString::fromUtf16(설치키::서버);
    WriteIni(s, QString::fromUtf16(설치키::BaseUrl), service.HttpsBaseUrl(), installIni);
    WriteIni(s, QString::fromUtf16(설치키::HttpBaseUrl), service.HttpBaseUrl(), installIni);
    WriteIni(s, QString::fromUtf16(설치키::AllowHttpFallback), QStringLiteral("0"), installIni);
    if (!caFile.isEmpty()) WriteIni(s, QString::fromUtf16(설치키::CaFile), caFile, installIni);
    WriteIni(s, QString::fromUtf16(설치키::Charset),
             options.charset == Charset::Cp949 ? QStringLiteral("CP949") : QStringLiteral("UTF-8"), installIni);
  }

  std::printf("http %s\n", service.HttpBaseUrl().toUtf8().constData());
  std::printf("https %s\n", service.HttpsBaseUrl().toUtf8().constData());
  if (!caFile.isEmpty()) std::printf("ca %s\n", caFile.toUtf8().constData());
  std::printf("account %s\n", data->id.toUtf8().constData());
  std::printf("ready\n");
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  service.Stop();
  return 0;
}
