#include "support/window_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "common/state.h"
#include "common/widgets/fonts.h"
#include "platform/program_end.h"
#include "platform/single_instance.h"
#include "platform/user_settings.h"
#include "startup/main_entry.h"

// Widget test binaries get a QApplication with the kiosk's default font.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  kiosk::InstallDefaultFont();
  return app;
}

namespace kiosk::test {

QString GeneratedSkinFolder() { return QStringLiteral(KIOSK_SKIN_DIR); }

void PostTap(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(
        w, new QMouseEvent(t, at, w->mapToGlobal(at), Qt::LeftButton,
                           t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
}

void WindowTest::SetUp() {
  KioskTest::SetUp();
  clock_.autoAdvance = 600;
  SetUserConfigFolder(PathOf(QStringLiteral("user/fsPelvo")));
  SetEndProgramHandler([this](int code) { ended_.push_back(code); });
  G.m_Sep = G.m_CartSep = QStringLiteral("◈");
  G.m_TwipsPerPixelX = G.m_TwipsPerPixelY = G.m_TwipsPerPixelX2 = G.m_TwipsPerPixelY2 = 1;
  G.m_SkinPath = PathOf(QStringLiteral("skin2"));
  G.m_MenuImagePath = PathOf(QStringLiteral("menu_img"));
}

void WindowTest::TearDown() {
  DestroyAllForms();
  ReleaseInstanceLock();
  SetEndProgramHandler(nullptr);
  SetUserConfigFolder(QString());
  KioskTest::TearDown();
}

void WindowTest::CopySkins() {
  QDir source(GeneratedSkinFolder());
  QDir().mkpath(G.m_SkinPath);
  const QStringList names = source.entryList({QStringLiteral("*.gif")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty()) << "no generated skins in " << GeneratedSkinFolder().toStdString();
  for (const QString& name : names)
    ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(G.m_SkinPath).filePath(name)));
}

QString WindowTest::SaveScreenshot(QWidget& widget, const QString& name) {
  QDir dir(QStringLiteral(KIOSK_SCREENSHOT_DIR));
  dir.mkpath(QStringLiteral("."));
  const QString path = dir.filePath(name + QStringLiteral(".png"));
  widget.grab().save(path);
  return path;
}

}  // namespace kiosk::test
