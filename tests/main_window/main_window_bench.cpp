// Speed of the reset and of a screen change (hide, show, repaint of the
// window) in both layouts; a guest should never wait a frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "art.h"
#include "common/state.h"
#include "common/widgets/fonts.h"
#include "gif_writer.h"
#include "main_window/frm_main.h"
#include "platform/program_folder.h"
#include "support/runtime_folder.h"

namespace {

QTemporaryDir* g_folder = nullptr;

std::unique_ptr<kiosk::MainWindow> MakeWindow(int screenSize) {
  kiosk::ResetSharedState();
  kiosk::G.m_SkinPath = g_folder->filePath(QStringLiteral("skin2"));
  kiosk::G.m_MenuImagePath = g_folder->filePath(QStringLiteral("menu_img"));
  kiosk::G.m_StoreName = QStringLiteral("한밭 손칼국수");
  kiosk::G.m_HoursGate = true;
  kiosk::G.m_ScreenSize = screenSize;
  auto w = std::make_unique<kiosk::MainWindow>();
  w->onLoadOpeningHours = [p = w.get()] {
    p->m_OpenTime = QStringLiteral("00:00");
    p->m_CloseTime = QStringLiteral("24:00");
    p->m_CloseTimeText = QStringLiteral("24:00");
    p->m_HoursRead = true;
    return true;
  };
  w->show();
  QApplication::processEvents();
  return w;
}

void BM_InitForm(benchmark::State& state) {
  auto w = MakeWindow(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(w->Init_Form(false));
}
BENCHMARK(BM_InitForm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reset as the guest sees it: painted at once.
void BM_InitFormPainted(benchmark::State& state) {
  auto w = MakeWindow(int(state.range(0)));
  for (auto _ : state) {
    w->Init_Form(false);
    w->repaint();
  }
}
BENCHMARK(BM_InitFormPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reset after the settings window: the button pictures are read again.
void BM_InitFormFull(benchmark::State& state) {
  auto w = MakeWindow(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(w->Init_Form(true));
}
BENCHMARK(BM_InitFormFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Start screen to keypad and back, each change painted at once.
void BM_SwitchScreen(benchmark::State& state) {
  auto w = MakeWindow(int(state.range(0)));
  int from = 0;
  for (auto _ : state) {
    const int to = 1 - from;
    w->picFrame[size_t(from)]->hide();
    w->picFrame[size_t(to)]->show();
    w->repaint();
    from = to;
  }
}
BENCHMARK(BM_SwitchScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  kiosk::test::PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  kiosk::InstallDefaultFont();
  QTemporaryDir folder;
  g_folder = &folder;
  kiosk::SetProgramFolder(folder.path());
  const QString skins = folder.filePath(QStringLiteral("skin2"));
  QDir().mkpath(skins);
  for (const skin::Picture& p : skin::AllPictures()) {
    QString error;
    if (!skin::WriteGif(skin::Render(p), QDir(skins).filePath(p.name), &error)) return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kiosk::SetProgramFolder(QString());
  return 0;
}
