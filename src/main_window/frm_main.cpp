#include "main_window/frm_main.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "common/errors.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"

namespace kiosk {
namespace {
QPointer<MainWindow>& Instance() {
  static QPointer<MainWindow> w;
  return w;
}
}  // namespace

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("frmMain"));
  setBackColor(Qt::white);
  Form_Load();
}

void MainWindow::Form_Load() {
  Steps s(QStringLiteral("frmMain"), QStringLiteral("Form_Load"), ErrorPolicy::Log());
  s(1, [&] { resize(G.m_ScreenSize == 1 ? QSize(1080, 960) : QSize(1024, 768)); });
  s(2, [&] {
    if (G.m_UseDualMonitor) {
      move(G.m_LeftO, G.m_TopO);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      move(g.x() + int(RoundHalfEven((g.width() - width()) / 2.0)),
           g.y() + int(RoundHalfEven((g.height() - height()) / 2.0)));
    }
  });
}

void MainWindow::Form_Activate() {
  try {
    const bool first = m_FirstActivated;
    WriteLog(QStringLiteral("  [frmMain→Form_Activate] ") + (first ? QStringLiteral("Enter") : QStringLiteral("Quit")));
    if (first) m_FirstActivated = false;
  } catch (...) {
  }
}

MainWindow& MainForm() {
  if (!Instance()) Instance() = new MainWindow;
  return *Instance();
}

bool MainFormLoaded() { return !Instance().isNull(); }

void UnloadMainForm() {
  if (MainWindow* w = Instance().data()) {
    Instance().clear();
    w->hide();
    w->deleteLater();
  }
}

void DestroyMainForm() {
  if (MainWindow* w = Instance().data()) {
    Instance().clear();
    delete w;
  }
}

}  // namespace kiosk
