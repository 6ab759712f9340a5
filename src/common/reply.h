#pragma once
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace kiosk {

// A request body: "ID=" id "&PassWord=" password, then "&" name "=" value for
// each further field, all written as they are (no percent-encoding).
// It remembers where the password lies, so the logged form masks exactly the
// password even when the password itself holds "&".
class FormBody {
 public:
  FormBody(const QString& id, const QString& password);
  FormBody& Field(const QString& name, const QString& value);

  // As sent.
  const QString& Text() const { return text_; }
  // As logged: the password replaced by eight asterisks.
  QString Masked() const;

 private:
  QString text_;
  qsizetype passwordStart_ = 0;
  qsizetype passwordLength_ = 0;
};

// A body text with the value of PassWord (after "&PassWord=" up to the next
// "&" or the end) replaced by "********". For bodies not built as a FormBody.
QString MaskedBody(const QString& body);
QString MaskedBody(const FormBody& body);

// The value of tag in a reply: after the first "tag[" up to the first later
// "]tag", or up to a second "tag[" if that comes first, or to the end.
// std::nullopt when "tag[" does not occur (the caller keeps its target).
std::optional<QString> TagReply(QStringView reply, QStringView tag);

// The records of a list reply: record k is the text after the k-th
// "<menubrr>" up to the first "</menubrr>" after it, never past the next
// "<menubrr>", to the end when neither follows. Views into reply.
QList<QStringView> ListRecords(QStringView reply);
// The same records one at a time, in order: each is cut just before it is
// used, while its text is still in the cache.
class RecordCursor {
 public:
  explicit RecordCursor(QStringView reply);
  // The next record, false after the last.
  bool Next(QStringView& record);

 private:
  QStringView reply_;
  qsizetype at_;
};

// The first occurrence of a short marker at or after from, -1 when none:
// jumps from one occurrence of its first character to the next, which is
// much faster than a general substring search for markers such as "<menubrr>".
qsizetype FindMarker(QStringView text, QStringView marker, qsizetype from = 0);

// Whether marker stands at pos. Markers are short and most candidates differ
// in their first characters, so a plain loop beats a library call.
inline bool MarkerAt(QStringView text, qsizetype pos, QStringView marker) {
  if (pos < 0 || text.size() - pos < marker.size()) return false;
  const char16_t* t = text.utf16() + pos;
  const char16_t* m = marker.utf16();
  for (qsizetype i = 0; i < marker.size(); ++i)
    if (t[i] != m[i]) return false;
  return true;
}

// The next c at or after from, -1 when none.
inline qsizetype FindChar(QStringView text, char16_t c, qsizetype from = 0) {
  return text.indexOf(QChar(c), from);
}

// The last occurrence of a marker, -1 when none.
qsizetype FindLastMarker(QStringView text, QStringView marker);

inline constexpr char16_t 레코드_시작[] = u"<menubrr>";
inline constexpr char16_t 레코드_끝[] = u"</menubrr>";

// Non-overlapping occurrences of delimiter in text as decimal digits; "0" for
// an empty text or delimiter.
QString CountDelimiters(const QString& text, const QString& delimiter);

// Verdict words, looked for anywhere in a reply (case-sensitive).
namespace 판정 {
inline constexpr char16_t 성공[] = u"성공";
inline constexpr char16_t 이미[] = u"이미";
inline constexpr char16_t 있음[] = u"있음";
}  // namespace 판정
bool HasVerdict(QStringView reply, QStringView word);

// Eleven passes, each CR CR -> CR, then LF LF -> LF.
QString CollapseBreaks(const QString& text);

// Escaping for a form value: "+" "&" "＆" CR LF and LF become tokens.
QString QibEncodeAA(const QString& text);
// Tokens of the service back to characters ("!123!" gives "＆").
QString QibDecodeAA(const QString& text);

}  // namespace kiosk
