#pragma once
#include <QString>
#include <optional>

namespace kiosk {

// Per-user protection of a secret (the saved login password), in place of
// the desktop's per-user data protection: libsodium secretbox under a random
// 32-byte key of ours, "protect.key" in the per-user folder (mode 0600,
// created exclusively on first use). The program holds no key of its own.
//
// The protected form is Base64 (standard alphabet, padded) of
// "KSP1" + 24-byte nonce + ciphertext of the text's UTF-16LE bytes.

// nullopt when no key can be had (the per-user folder cannot be used).
std::optional<QString> ProtectForUser(const QString& text);
// nullopt when the text is no protected form of ours, was made with another
// key or was altered.
std::optional<QString> UnprotectForUser(const QString& protectedText);

// The key file of the current per-user folder.
QString ProtectionKeyFile();

}  // namespace kiosk
