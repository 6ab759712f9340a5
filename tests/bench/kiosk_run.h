#pragma once
// What the benchmarks that drive the real kiosk through its windows share: a
// fresh program folder, the local store service as a process, the windows
// activated when shown (as a window manager does; Xvfb has none) and the
// process's memory figures.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "common/widgets/form_base.h"
#include "menu/item_dialogs.h"
#include "menu/menu_picker_window.h"
#include "platform/program_folder.h"
#include "platform/user_settings.h"
#include "startup/main_entry.h"

namespace kiosk::bench {

// A program folder (the skin set, a Dovrane.cfg of the 1024 x 768 layout
// without logo) and a per-user folder in a temporary folder, made the
// kiosk's own.
class ProgramFolder {
 public:
  bool Make() {
    if (!work_.isValid()) return false;
    program_ = QDir(work_.path()).filePath(QStringLiteral("program"));
    QDir().mkpath(program_);
    SetProgramFolder(program_);
    SetUserConfigFolder(QDir(work_.path()).filePath(QStringLiteral("user/fsPelvo")));
    const QDir skins(QStringLiteral(KIOSK_SKIN_DIR));
    const QDir copy(QDir(program_).filePath(QStringLiteral("skin2")));
    QDir().mkpath(copy.path());
    for (const QString& name : skins.entryList(QDir::Files)) QFile::copy(skins.filePath(name), copy.filePath(name));
    QFile cfg(QDir(program_).filePath(QStringLiteral("Dovrane.cfg")));
    if (!cfg.open(QIODevice::WriteOnly)) return false;
    return cfg.write("[Set]\r\nScreenSize=0\r\nUseDualMonitor=0\r\nUseLogo=0\r\n") > 0;
  }
  ~ProgramFolder() {
    SetUserConfigFolder(QString());
    SetProgramFolder(QString());
  }
  QString Program() const { return program_; }
  QString Path(const QString& name) const { return QDir(work_.path()).filePath(name); }

 private:
  QTemporaryDir work_;
  QString program_;
};

// Starts the store service on free loopback ports, writing the program's
// install.ini, with extra arguments; false when it did not say "ready".
inline bool StartStoreService(QProcess& service, const QString& program, const ProgramFolder& folder,
                              const QStringList& extra) {
  service.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--https-port"),
                                     QStringLiteral("0"), QStringLiteral("--pki-dir"), folder.Path(QStringLiteral("pki")),
                                     QStringLiteral("--install-ini"),
                                     QDir(folder.Program()).filePath(QStringLiteral("install.ini"))} +
                             extra);
  QByteArray said;
  while (!said.contains("ready\n") && service.waitForReadyRead(20000)) said += service.readAllStandardOutput();
  return said.contains("ready\n");
}

// Activates each kiosk window when it is shown, and the window left in
// front when one hides, as a window manager does. (Without the latter, Qt
// still counts a hidden window as the active one, and shown again it gets
// no activation: a picker opened again would start its visit only from its
// 250 ms fallback.)
class ActivateWhenShown : public QObject {
 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show && e->type() != QEvent::Hide) return false;
    auto* form = dynamic_cast<FormBase*>(o);
    if (!form || !form->isWindow() || e->spontaneous()) return false;
    if (e->type() == QEvent::Show) {
      QPointer<QWidget> w(form);
      QTimer::singleShot(0, [w] {
        if (w && w->isVisible()) w->activateWindow();
      });
    } else {
      QTimer::singleShot(0, [] {
        QWidget* front = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
          if (!front && w->isVisible() && dynamic_cast<FormBase*>(w)) front = w;
        if (front) front->activateWindow();
      });
    }
    return false;
  }
};

// The kiosk's own windows for one run: the real pickers and item dialogs,
// `watch` seeing every event and the windows activated as a window manager
// would; all of them gone when it ends.
class KioskWindows {
 public:
  explicit KioskWindows(QObject& watch) : watch_(watch) {
    qApp->installEventFilter(&watch_);
    qApp->installEventFilter(&activate_);
    InstallMenuPickers();
    InstallItemDialogs();
  }
  ~KioskWindows() {
    SetMenuPickerMaker({});
    DestroyAllForms();
    qApp->removeEventFilter(&watch_);
    qApp->removeEventFilter(&activate_);
  }
  KioskWindows(const KioskWindows&) = delete;
  KioskWindows& operator=(const KioskWindows&) = delete;

 private:
  QObject& watch_;
  ActivateWhenShown activate_;
};

// A field of /proc/self/status in kB ("VmHWM:", "VmRSS:"); -1 when unknown.
inline long StatusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Sets the peak resident memory (VmHWM) back to the present size.
inline bool ResetPeakMemory() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

inline void Print(const char* name, double value) { std::printf("%s %.3f\n", name, value); }

}  // namespace kiosk::bench
