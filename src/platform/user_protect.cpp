/*
 * Keeps a secret readable only with this user's key. ProtectForUser reads protect.key, or makes it
 * once and then reads it, and seals the text's UTF-16 bytes with libsodium secretbox under a fresh
 * random nonce. It returns Base64 of the magic, the nonce and the sealed bytes. UnprotectForUser
 * checks the length, the magic and that the size is even before it reads the key, and gives
 * nullopt on any failure. Every key copy sits in a KeyHolder, and plaintext buffers are zeroed
 * once they have been used.
 */
#include "platform/user_protect.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <array>
#include <cerrno>

#include "platform/file_replace.h"
#include "platform/user_settings.h"

namespace kiosk {
namespace {

constexpr char kMagic[4] = {'K', 'S', 'P', '1'};
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it goes out of scope.
struct KeyHolder {
  Key key{};
  ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool SodiumReady() {
  // Set on the first call only. sodium_init returns a negative value when it fails, and that
  // answer is kept for the rest of the run.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool WriteAll(int fd, const unsigned char* p, size_t n) {
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A write
  // cut short by a signal is retried.
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool ReadKey(Key& key) {
  const QByteArray path = QFile::encodeName(ProtectionKeyFile());
  // Never waits: a FIFO there would hold the start and every login.
  const int fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  // Only a file of exactly the key's size (32 bytes) is taken. A shorter or longer file fails the
  // read, and so does an end of file before the last byte.
  bool ok = ::fstat(fd, &st) == 0 && st.st_size == off_t(key.size());
  size_t got = 0;
  while (ok && got < key.size()) {
    const ssize_t r = ::read(fd, key.data() + got, key.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) ok = false;
    else got += size_t(r);
  }
  ::close(fd);
  return ok;
}

// A new key goes to a private temporary file first and is then linked into
// place, which fails when a key is already there: never a half-written key,
// and an existing key is never replaced.
bool CreateKey() {
  if (!EnsureUserConfigFolder()) return false;
  const QByteArray path = QFile::encodeName(ProtectionKeyFile());
  const QByteArray temp = QFile::encodeName(TemporaryName(ProtectionKeyFile()));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  KeyHolder fresh;
  randombytes_buf(fresh.key.data(), fresh.key.size());
  // fchmod makes the mode exactly 0600 whatever the umask did. fsync puts the key on the disk
  // before it gets its name.
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.key.data(), fresh.key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // EEXIST counts as success: another start made the key first, and the caller then reads that
  // key. The temporary name is removed in every case; after a link the key lives on under its own
  // name.
  const bool linked = written && (::link(temp.constData(), path.constData()) == 0 || errno == EEXIST);
  ::unlink(temp.constData());
  return linked;
}

}  // namespace

QString ProtectionKeyFile() { return QDir(UserConfigFolder()).filePath(QStringLiteral("protect.key")); }

std::optional<QString> ProtectForUser(const QString& text) {
  if (!SodiumReady()) return std::nullopt;
  // Left by a key creation that was killed.
  RemoveStaleTemporaries(ProtectionKeyFile());
  KeyHolder k;
  // A missing or unreadable key is made and then read back. CreateKey never overwrites a file that
  // is already there.
  if (!ReadKey(k.key) && !(CreateKey() && ReadKey(k.key))) return std::nullopt;

  QByteArray plain(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);  // UTF-16LE on this platform
  // Example: "ab" is 4 UTF-16 bytes, so out is 4 + 24 + 16 + 4 = 48 bytes, which is 64 Base64
  // characters.
  QByteArray out(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  std::copy(std::begin(kMagic), std::end(kMagic), p);
  unsigned char* nonce = p + sizeof kMagic;
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  // The combined mode writes the 16-byte tag and then the ciphertext, straight after the nonce.
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                        size_t(plain.size()), nonce, k.key.data());
  sodium_memzero(plain.data(), size_t(plain.size()));
  return QString::fromLatin1(out.toBase64());
}

std::optional<QString> UnprotectForUser(const QString& protectedText) {
  if (!SodiumReady()) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(protectedText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || protectedText.isEmpty()) return std::nullopt;
  const QByteArray& data = *decoded;
  const qsizetype head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
  // The smallest form, made from an empty text, is 4 + 24 + 16 = 44 bytes.
  if (data.size() < head + qsizetype(crypto_secretbox_MACBYTES) || !data.startsWith(QByteArray(kMagic, 4)))
    return std::nullopt;
  const qsizetype plainSize = data.size() - head - crypto_secretbox_MACBYTES;
  // UTF-16 takes two bytes per unit, so an odd length cannot be one of ours.
  if (plainSize % 2 != 0) return std::nullopt;
  KeyHolder k;
  // The key is read only after the cheap checks, and it is never created here: without a key
  // nothing can be opened.
  if (!ReadKey(k.key)) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
  QByteArray plain(plainSize, '\0');
  // This fails on a wrong key or on any changed byte, because the tag is checked before plain is
  // written.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), p + head, size_t(data.size() - head),
                                 p + sizeof kMagic, k.key.data()) != 0)
    return std::nullopt;
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(plain.constData()), plainSize / 2);
  sodium_memzero(plain.data(), size_t(plain.size()));
  return text;
}

}  // namespace kiosk
