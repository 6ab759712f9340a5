/*
 * Supplies the Qt application and the fixture for the main-window tests. MakeTestApplication
 * builds a widget application with the default font installed. MainWindowTest draws every skin
 * picture into one temporary folder per suite and points shared state at it in each test. It
 * builds the window on demand, with an opening-hours hook driven by SetHours.
 */
#include "main_window_fixture.h"

#include <QApplication>

#include "art.h"
#include "common/widgets/fonts.h"
#include "gif_writer.h"

std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  kiosk::InstallDefaultFont();
  return app;
}

namespace kiosk::test {

std::unique_ptr<QTemporaryDir> MainWindowTest::skins_;

void MainWindowTest::SetUpTestSuite() {
  skins_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(skins_->isValid());
  for (const skin::Picture& p : skin::AllPictures()) {
    QString error;
    // A picture that fails to render or write stops the suite before any test runs and reports the
    // writer's error.
    ASSERT_TRUE(skin::WriteGif(skin::Render(p), skins_->filePath(p.name), &error)) << error.toStdString();
  }
}

void MainWindowTest::TearDownTestSuite() { skins_.reset(); }

QString MainWindowTest::SkinFolder() { return skins_->path(); }

void MainWindowTest::SetUp() {
  KioskTest::SetUp();
  G.m_SkinPath = SkinFolder();
  G.m_MenuImagePath = QDir(Folder()).filePath(QStringLiteral("menu_img"));
  QDir().mkpath(G.m_MenuImagePath);
  G.m_StoreName = QStringLiteral("한밭 손칼국수");
}

void MainWindowTest::TearDown() {
  WaitForPictures();  // no decode of this test's files runs on into the next test
  w.reset();
  KioskTest::TearDown();
}

MainWindow& MainWindowTest::Make() {
  w = std::make_unique<MainWindow>();
  // The hook always reports success but fills the hours only after SetHours, so otherwise the
  // window has no hours read.
  w->onLoadOpeningHours = [this] {
    if (hoursSet_) {
      w->m_OpenTime = openTime_;
      w->m_CloseTime = closeTime_;
      w->m_CloseTimeText = closeText_;
      w->m_HoursRead = true;
    }
    return true;
  };
  return *w;
}

void MainWindowTest::SetHours(const QString& open, const QString& close, const QString& closeText) {
  openTime_ = open;
  closeTime_ = close;
  closeText_ = closeText;
  hoursSet_ = true;
}

}  // namespace kiosk::test
