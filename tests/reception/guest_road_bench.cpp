// Speed of the guest's road: a touch on the keypad or a counter (press,
// release, the handler, the caption and screen update and the repaint) must
// stay within half a 60 Hz frame (8 ms) at the 99th percentile; one
// 15-second refresh (its four requests against the loopback store service
// over HTTPS) must hold the window for less than 20 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#include "common/ini.h"
#include "common/installation.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "main_window/frm_main.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "support/runtime_folder.h"
#include "reception/guest_road.h"
#include "startup/server_switches.h"
#include "store_service.h"

namespace {

struct Bench {
  QTemporaryDir folder;
  std::unique_ptr<kiosk::store::StoreService> service;
  std::unique_ptr<kiosk::MainWindow> w;
};
Bench* g = nullptr;

class QuietBoxes final : public kiosk::MessageBoxService {
 public:
  void Critical(const QString&, QWidget*) override {}
  void Plain(const QString&, QWidget*) override {}
};

bool SetUpBench() {
  using namespace kiosk;
  g = new Bench;
  SetProgramFolder(g->folder.path());
  static QuietBoxes boxes;
  SetMessageBoxes(&boxes);
  QString error;
  auto data = store::LoadStoreData(store::DemoStoreDataFile(), &error);
  auto pki = store::MakeTestPki(g->folder.filePath(QStringLiteral("pki")), &error);
  if (!data || !pki) {
    fprintf(stderr, "set-up: %s\n", qPrintable(error));
    return false;
  }
  store::ServiceOptions options;
  options.certFile = pki->serverCert;
  options.keyFile = pki->serverKey;
  g->service = std::make_unique<store::StoreService>(*data, options);
  if (!g->service->Start()) return false;
  const QString server = QString::fromUtf16(설치키::서버);
  WriteIni(server, QString::fromUtf16(설치키::BaseUrl), g->service->HttpsBaseUrl(), InstallationFile());
  WriteIni(server, QString::fromUtf16(설치키::CaFile), pki->caFile, InstallationFile());
  G.m_BaseURL = g->service->HttpsBaseUrl();
  G.m_LoginID = data->id;
  G.m_LoginPassword = data->password;
  G.m_Sep = G.m_CartSep = QStringLiteral("◈");
  G.m_SkinPath = QStringLiteral(KIOSK_SKIN_DIR);
  G.m_StoreName = data->storeName;
  설정_읽기2();
  g->w = std::make_unique<MainWindow>(AttachGuestRoad);
  g->w->show();
  return QTest::qWaitForWindowExposed(g->w.get());
}

QPoint At(QWidget* control) { return control->mapTo(g->w.get(), control->rect().center()); }

// One touch as the guest makes it, painted before the next frame.
void Touch(QWidget* control) {
  QWindow* window = g->w->windowHandle();
  const QPoint p = At(control);
  QTest::mousePress(window, Qt::LeftButton, {}, p);
  QTest::mouseRelease(window, Qt::LeftButton, {}, p);
  g->w->repaint();
}

// Times each touch of the pairs (a, b) in turn and reports the percentiles.
void TimeTouches(benchmark::State& state, QWidget* a, QWidget* b) {
  std::vector<double> ms;
  ms.reserve(size_t(state.max_iterations));
  bool first = true;
  QElapsedTimer t;
  for (auto _ : state) {
    t.start();
    Touch(first ? a : b);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    first = !first;
  }
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double p) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
}

void BM_KeypadTouch(benchmark::State& state) {
  kiosk::MainWindow& w = *g->w;
  w.Init_Form(false);
  w.picFrame[4]->hide();
  w.picFrame[0]->hide();
  w.picFrame[1]->show();
  w.m_CurrentScreen = 1;
  // A digit, then backspace: the entry stays as long as a real one.
  TimeTouches(state, w.BTN2[7], w.BTN2[10]);
}
BENCHMARK(BM_KeypadTouch)->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_CounterTouch(benchmark::State& state) {
  kiosk::MainWindow& w = *g->w;
  w.Init_Form(false);
  w.picFrame[4]->hide();
  w.picFrame[0]->hide();
  w.picFrame[2]->show();
  w.picFrame2[2]->show();
  w.m_CurrentScreen = 2;
  // Adults + and -: the seating check runs on every tap.
  TimeTouches(state, w.CMD3[10], w.CMD3[9]);
}
BENCHMARK(BM_CounterTouch)->Unit(benchmark::kMillisecond)->Iterations(2000);

// One tick of the 15-second refresh on the start screen: the window is
// held for all of it.
void BM_RefreshTick(benchmark::State& state) {
  kiosk::MainWindow& w = *g->w;
  w.Init_Form(false);
  for (auto _ : state) w.Timer_Refresh_Timer();
}
BENCHMARK(BM_RefreshTick)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  kiosk::test::PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  kiosk::InstallDefaultFont();
  if (!SetUpBench()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g->w.reset();
  g->service->Stop();
  delete g;
  kiosk::SetMessageBoxes(nullptr);
  kiosk::SetProgramFolder(QString());
  return 0;
}
