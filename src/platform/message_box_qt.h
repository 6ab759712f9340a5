#pragma once

namespace kiosk {

// Installs the message-box service of the windows: modal QMessageBox dialogs
// with an OK button, the text always as plain text, the program's display
// name as the title.
void InstallMessageBoxes();

}  // namespace kiosk
