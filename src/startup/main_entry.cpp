/*
 * Starts the program. main calls BoundThreadMemory before Qt starts. Main then runs the startup as
 * numbered steps of one Steps object that logs failures: the single-instance lock, the metrics,
 * separators, folders and version in G, the local settings, and at the end the login window. A
 * lock refusal ends the program at once, and a failure in any of steps 1 to 11 returns before any
 * window is shown. DestroyAllForms removes the windows at exit.
 */
#include "startup/main_entry.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "admin/frm_setting.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/log.h"
#include "common/state.h"
#include "main_window/frm_main.h"
#include "platform/message_box.h"
#include "platform/program_end.h"
#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "startup/frm_login.h"
#include "startup/startup_settings.h"

namespace kiosk {
namespace {

// Names a lock object's file type for the log. Character and block devices share one name, and any
// other type, a regular file included, falls to the default.
QString FileTypeName(mode_t type) {
  switch (type) {
    case S_IFIFO: return QStringLiteral("FIFO");
    case S_IFDIR: return QStringLiteral("폴더");
    case S_IFSOCK: return QStringLiteral("소켓");
    case S_IFLNK: return QStringLiteral("링크");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("장치");
    default: return QStringLiteral("기타");
  }
}

}  // namespace

void BoundThreadMemory() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);  // never ends, so never starts again
  // The empty task makes the pool create its single thread now, rather than at its first real job.
  pool->start([] {});
}

bool Main() {
  BoundThreadMemory();
  Steps s(QStringLiteral("StartUp"), QStringLiteral("Main"), ErrorPolicy::Log());
  s(1, [&] { Main_Command_Argument_취득(); });

  InstanceLockResult lock;
  s(2, [&] { lock = AcquireInstanceLock(); });
  if (!lock.ours) {
    // Any user who may read the folder, or enter it to open kiosk.lock, can
    // hold the lock; that one is named.
    if (lock.holderPid > 0)
      WriteLog(QStringLiteral("StartUp→Main 프로그램 폴더를 다른 사용자가 잠금: uid %1, pid %2")
                   .arg(lock.holderUid)
                   .arg(lock.holderPid));
    const QString text = QString::fromUtf16(이미실행중);
    MessageBoxes().Critical(text, nullptr);
    WriteLog(text);
    // Returning false makes main return 0 without entering the event loop.
    EndProgram(0);
    return false;
  }

  // Geometry is drawn in pixels directly: one toolkit unit per pixel.
  s(3, [&] {
    G.m_TwipsPerPixelX = 1;
    G.m_TwipsPerPixelY = 1;
    G.m_TwipsPerPixelX2 = G.m_TwipsPerPixelX;
    G.m_TwipsPerPixelY2 = G.m_TwipsPerPixelY;
  });
  s(4, [&] {
    G.m_Sep = QStringLiteral("◈");
    G.m_CartSep = QStringLiteral("◈");
  });
  s(5, [&] {
    const QDir folder(ProgramFolder());
    G.m_SkinPath = folder.filePath(QStringLiteral("skin2"));
    G.m_MenuImagePath = folder.filePath(QStringLiteral("menu_img"));
    // The picture folder is created here so that later downloads can write into it; an existing
    // folder is left as it is.
    if (!FolderExists(G.m_MenuImagePath)) MakeDirectory(G.m_MenuImagePath);
  });
  s(6, [&] { G.m_Version = ProgramVersionText(); });
  s(7, [&] {
    WriteLog(QString(40, u'='));
    WriteLog(QStringLiteral("Version: ") + G.m_Version);
    if (lock.passedOver != 0)
      WriteLog(QStringLiteral("StartUp→Main kiosk.lock 이 일반 파일이 아니어서(") + FileTypeName(lock.passedOver) +
               QStringLiteral(") 쓰지 않음"));
    // Refusing would keep the kiosk from ever starting in such a folder.
    if (lock.object == InstanceLockObject::None)
      WriteLog(QStringLiteral("StartUp→Main 실행 잠금 없이 시작: ") + QString::fromLocal8Bit(std::strerror(lock.error)));
  });
  s(8, [&] { ReadDisplayKeys(); });
  s(9, [&] {
    for (const char* suffix : {"", "_XmlHttp", "_WinHttp", "_WinHttp_1", "_WinHttp_2", "_WinHttp_3", "_WinHttp_4"})
      로그_파일_삭제(QStringLiteral("??????") + QString::fromLatin1(suffix) + QStringLiteral(".log"));
  });
  s(10, [&] { 설정_읽기(); });
  s(11, [&] { BuildPrinterStrings(); });
  // Steps 1 to 11 are checked together, so a failure in any of them keeps the login window from
  // being shown.
  if (!s.ok()) return false;

  bool shown = false;
  s(12, [&] {
    LoginWindow& login = LoginForm();
    login.m_FirstActivated = true;
    login.show();
    shown = true;
  });
  return shown;
}

void DestroyAllForms() {
  DestroyLoginForm();
  DestroyMainForm();
  UnloadSettingsWindow();
  // Carries out now any deletion posted with deleteLater, instead of leaving it to an event loop
  // that may no longer run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kiosk
