/*
 * Converts between QString and CP949 bytes through iconv, with one thread-local converter per
 * direction. Both loops convert into a fixed buffer and append what it produced. On a bad
 * character they write a substitute, step past it, reset the converter and carry on, so a
 * conversion never fails as a whole.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kiosk {
namespace {

// One converter per direction and thread; iconv_open is not free.
class Converter {
 public:
  // Throws when iconv has no CP949; the first call of Encoder or Decoder on a thread passes that
  // exception on.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed for CP949");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() {
    // Called on each get, so no state is left over from the previous conversion.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    return cd_;
  }

 private:
  iconv_t cd_;
};

Converter& Encoder() {
  thread_local Converter c("CP949", "UTF-16LE");
  return c;
}
Converter& Decoder() {
  thread_local Converter c("UTF-16LE", "CP949");
  return c;
}

}  // namespace

QByteArray ToAnsi(const QString& text) {
  QByteArray out;
  if (text.isEmpty()) return out;
  iconv_t cd = Encoder().get();
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t count = size_t(text.size());
  // Room for two bytes per code unit, CP949's widest character.
  out.reserve(int(count * 2));
  char buffer[1024];
  size_t pos = 0;  // in code units
  while (pos < count) {
    char* inp = const_cast<char*>(reinterpret_cast<const char*>(units + pos));
    size_t inleft = (count - pos) * 2;
    char* outp = buffer;
    size_t outleft = sizeof buffer;
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(buffer, int(outp - buffer));
    // inleft counts bytes, two per UTF-16 unit; pos is recomputed from what iconv consumed.
    pos = count - inleft / 2;
    if (r != size_t(-1)) break;
    // E2BIG only means the buffer is full: the loop goes on from pos with an empty buffer.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: the character at pos cannot be written.
    out.append('?');
    const char16_t u = units[pos];
    // A valid surrogate pair is skipped as one character under a single "?"; a lone surrogate
    // skips one unit.
    const bool pair = u >= 0xD800 && u <= 0xDBFF && pos + 1 < count && units[pos + 1] >= 0xDC00 &&
                      units[pos + 1] <= 0xDFFF;
    pos += pair ? 2 : 1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

QString FromAnsi(const QByteArray& bytes) {
  QString out;
  if (bytes.isEmpty()) return out;
  iconv_t cd = Decoder().get();
  const size_t count = size_t(bytes.size());
  out.reserve(int(count));
  char16_t buffer[512];
  size_t pos = 0;
  while (pos < count) {
    char* inp = const_cast<char*>(bytes.constData() + pos);
    size_t inleft = count - pos;
    char* outp = reinterpret_cast<char*>(buffer);
    size_t outleft = sizeof buffer;
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(reinterpret_cast<const QChar*>(buffer), int((outp - reinterpret_cast<char*>(buffer)) / 2));
    // pos is recomputed from what iconv consumed, so E2BIG resumes exactly where the full buffer
    // stopped.
    pos = count - inleft;
    if (r != size_t(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ, or EINVAL: a sequence cut off at the end.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Skips one byte and tries again from the next, so each byte that cannot start a sequence
    // gives its own U+FFFD.
    out.append(QChar(0xFFFD));
    pos += 1;
  }
  return out;
}

int AnsiLength(const QString& text) { return int(ToAnsi(text).size()); }

int AnsiCharLength(const QByteArray& bytes, int i) {
  const unsigned char b = static_cast<unsigned char>(bytes[i]);
  // Any byte from 0x81 to 0xFE counts as a lead byte and takes the next byte with it, whatever
  // that byte is; a lead byte at the end counts as one.
  if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) return 2;
  return 1;
}

}  // namespace kiosk
