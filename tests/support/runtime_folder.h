#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace kiosk::test {

// Qt keeps per-session files in XDG_RUNTIME_DIR and warns when it is not set.
// A test or benchmark process started without one gets a private folder
// (mode 0700) for its run, removed at its end. Make it before the application.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kiosk-runtime-XXXXXX"));
    if (dir_->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_->path()));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace kiosk::test
