#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "common/state.h"
#include "main_window/frm_main.h"
#include "support/test_support.h"
#include "support/wait_pictures.h"

namespace kiosk::test {

// A program folder with the generated skin set (drawn once per test binary)
// and an empty picture folder; the window is built by Make().
class MainWindowTest : public KioskTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static QString SkinFolder();

  void SetUp() override;
  void TearDown() override;

  // Builds the window in the current shared state (runs its construction).
  MainWindow& Make();
  // Opening hours as the reception code would leave them, then a reset.
  void SetHours(const QString& open, const QString& close, const QString& closeText);

  std::unique_ptr<MainWindow> w;
  QString openTime_, closeTime_, closeText_;
  bool hoursSet_ = false;

 private:
  static std::unique_ptr<QTemporaryDir> skins_;
};

}  // namespace kiosk::test
