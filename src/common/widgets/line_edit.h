#pragma once

class QLineEdit;

namespace kiosk {

// The password box shows "*" for each character (the platform style's own
// character is a dot).
void ShowPasswordAsStars(QLineEdit& box);

}  // namespace kiosk
