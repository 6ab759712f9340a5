/*
 * Entry point shared by the test binaries. It forces the offscreen platform and no high-DPI
 * scaling unless the environment already sets them, and makes the runtime folder before any
 * application exists.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>

#include "support/runtime_folder.h"
#include "support/test_support.h"

// Widget test binaries define this to make a QApplication instead.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  kiosk::test::PrivateRuntimeFolder runtime;
  testing::InitGoogleTest(&argc, argv);
  // The weak symbol is null in binaries that do not define it.
  std::unique_ptr<QCoreApplication> app =
      MakeTestApplication ? MakeTestApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  return RUN_ALL_TESTS();
}
