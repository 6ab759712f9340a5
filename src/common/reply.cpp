/*
 * Builds request bodies, masks their passwords for logging, and cuts tag values and records out of
 * service replies by plain text markers. FormBody remembers the password's offset and length as it
 * writes, so Masked covers exactly that span. MaskedBody on a bare string instead finds the span
 * by marker. FindMarker, MarkerAt and FindChar underlie RecordCursor, ListRecords, CountDelimiters
 * and the decoder's ReplaceAll. Encoding and decoding run each replacement as a numbered step
 * through Steps with a logging policy.
 */
#include "common/reply.h"

#include "common/errors.h"

namespace kiosk {

namespace {
const QString kMask = QStringLiteral("********");
const QString kPasswordMarker = QStringLiteral("&PassWord=");
}  // namespace

FormBody::FormBody(const QString& id, const QString& password) {
  text_ = QStringLiteral("ID=") + id + kPasswordMarker;
  // For id "ab", "ID=ab&PassWord=" is 15 characters, so the password starts at 15; later fields go
  // after it and never move the span.
  passwordStart_ = text_.size();
  passwordLength_ = password.size();
  text_ += password;
}

FormBody& FormBody::Field(const QString& name, const QString& value) {
  text_ += u'&';
  text_ += name;
  text_ += u'=';
  text_ += value;
  return *this;
}

QString FormBody::Masked() const {
  QString masked = text_;
  masked.replace(passwordStart_, passwordLength_, kMask);
  return masked;
}

QString MaskedBody(const QString& body) {
  const qsizetype at = body.indexOf(kPasswordMarker);
  if (at < 0) return body;
  const qsizetype start = at + kPasswordMarker.size();
  // A password holding "&" is masked only up to it: "&PassWord=a&b&X=1" masks just "a".
  qsizetype end = body.indexOf(u'&', start);
  if (end < 0) end = body.size();
  QString masked = body;
  masked.replace(start, end - start, kMask);
  return masked;
}

QString MaskedBody(const FormBody& body) { return body.Masked(); }

std::optional<QString> TagReply(QStringView reply, QStringView tag) {
  const QString open = tag.toString() + u'[';
  const qsizetype at = reply.indexOf(open);
  if (at < 0) return std::nullopt;
  const qsizetype start = at + open.size();
  const QString close = u']' + tag.toString();
  qsizetype end = reply.indexOf(close, start);
  const qsizetype again = reply.indexOf(open, start);
  // In "t[1 t[2]t", the value of t ends at the second "t[" (index 4) before the "]t" at 7, giving
  // "1 ".
  if (again >= 0 && (end < 0 || again < end)) end = again;
  if (end < 0) end = reply.size();
  return reply.mid(start, end - start).toString();
}

qsizetype FindMarker(QStringView text, QStringView marker, qsizetype from) {
  // An empty marker matches at from itself while from lies within the text or at its end.
  if (marker.isEmpty()) return from <= text.size() ? from : -1;
  const QChar first = marker[0];
  for (qsizetype q = FindChar(text, first.unicode(), from); q >= 0; q = FindChar(text, first.unicode(), q + 1))
    if (MarkerAt(text, q, marker)) return q;
  return -1;
}

qsizetype FindLastMarker(QStringView text, QStringView marker) {
  if (marker.isEmpty()) return text.size();
  const QChar first = marker[0];
  // The q > 0 guard stops the search, since a negative start for lastIndexOf would count from the
  // end and search again.
  for (qsizetype q = text.lastIndexOf(first); q >= 0; q = q > 0 ? text.lastIndexOf(first, q - 1) : -1)
    if (MarkerAt(text, q, marker)) return q;
  return -1;
}

namespace {
const QString kOpen = QString::fromUtf16(레코드_시작);
const QString kClose = QString::fromUtf16(레코드_끝);
}  // namespace

// at_ is -1 when the reply holds no opening, so the first Next returns false.
RecordCursor::RecordCursor(QStringView reply) : reply_(reply), at_(FindMarker(reply, kOpen)) {}

bool RecordCursor::Next(QStringView& record) {
  if (at_ < 0) return false;
  const qsizetype start = at_ + kOpen.size();
  // One pass over the "<" of the record finds its closing and the next
  // opening, so the whole reply is read once.
  qsizetype end = -1, next = -1;
  for (qsizetype q = FindChar(reply_, u'<', start); q >= 0; q = FindChar(reply_, u'<', q + 1)) {
    if (MarkerAt(reply_, q, kOpen)) {
      next = q;
      break;
    }
    // Only the first closing counts; anything after the next opening is never scanned because the
    // loop breaks there.
    if (end < 0 && MarkerAt(reply_, q, kClose)) end = q;
  }
  // "<menubrr>a<menubrr>b</menubrr>" yields "a" (no closing before the next opening) and then "b".
  if (end < 0) end = next < 0 ? reply_.size() : next;
  record = reply_.mid(start, end - start);
  at_ = next;
  return true;
}

QList<QStringView> ListRecords(QStringView reply) {
  QList<QStringView> records;
  RecordCursor cursor(reply);
  for (QStringView r; cursor.Next(r);) records.append(r);
  return records;
}

QString CountDelimiters(const QString& text, const QString& delimiter) {
  if (text.isEmpty() || delimiter.isEmpty()) return QStringLiteral("0");
  qsizetype n = 0;
  // The search resumes after each match, so "aaa" holds one "aa".
  for (qsizetype at = FindMarker(text, delimiter); at >= 0; at = FindMarker(text, delimiter, at + delimiter.size()))
    ++n;
  return QString::number(n);
}

// The empty check matters because contains would report an empty word as found in any reply.
bool HasVerdict(QStringView reply, QStringView word) { return !word.isEmpty() && reply.contains(word); }

QString CollapseBreaks(const QString& text) {
  QString t = text;
  // Each pass halves a run, rounding up, so runs of up to 2048 shrink to one; "\r\n\r\n" is
  // untouched because no two equal breaks touch.
  for (int pass = 0; pass < 11; ++pass) {
    t.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    t.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
  }
  return t;
}

QString QibEncodeAA(const QString& text) {
  Steps s(QStringLiteral("lib_MenuAdd"), QStringLiteral("QibEncodeAA"), ErrorPolicy::Log());
  QString t = text;
  s(1, [&] { t.replace(u'+', QStringLiteral("플랏뚜ㅋ")); });
  s(2, [&] { t.replace(u'&', QStringLiteral("!123!")); });
  s(3, [&] { t.replace(QChar(0xFF06), QStringLiteral("!123!")); });
  // The CR LF pair is replaced before lone LF so it becomes one token; a lone CR stays.
  s(4, [&] { t.replace(QStringLiteral("\r\n"), QStringLiteral("!줄바꿈!")); });
  s(5, [&] { t.replace(u'\n', QStringLiteral("!줄!")); });
  return t;
}

namespace {
// Every non-overlapping occurrence, left to right, as QString::replace does,
// but found by the marker search (a decoder runs on every catalogue name).
void ReplaceAll(QString& text, QStringView from, QStringView to) {
  qsizetype at = FindMarker(text, from);
  if (at < 0) return;
  QString out;
  out.reserve(text.size());
  qsizetype done = 0;
  // The search resumes after the replaced occurrence, so the inserted text is never rescanned.
  for (; at >= 0; at = FindMarker(text, from, done)) {
    out += QStringView(text).mid(done, at - done);
    out += to;
    done = at + from.size();
  }
  out += QStringView(text).mid(done);
  text = std::move(out);
}
}  // namespace

QString QibDecodeAA(const QString& text) {
  // Every token holds "!" or starts with "플"; most texts hold neither.
  bool mayHoldToken = false;
  for (QChar c : text) {
    if (c == u'!' || c == u'플') {
      mayHoldToken = true;
      break;
    }
  }
  // Text that can hold no token is returned without running any step.
  if (!mayHoldToken) return text;
  Steps s(QStringLiteral("lib_MenuAdd"), QStringLiteral("QibDecodeAA"), ErrorPolicy::Log());
  QString t = text;
  // Decoding maps both line tokens to CR LF and "!123!" to "＆", so encoding then decoding turns
  // "&" into "＆" and a lone LF into CR LF.
  s(1, [&] { ReplaceAll(t, u"ccdd!!", u"+"); });
  s(2, [&] { ReplaceAll(t, u"플랏뚜ㅋ", u"+"); });
  s(3, [&] { ReplaceAll(t, u"!123!", u"＆"); });
  s(4, [&] { ReplaceAll(t, u"!줄바꿈!", u"\r\n"); });
  s(5, [&] { ReplaceAll(t, u"!줄!", u"\r\n"); });
  return t;
}

}  // namespace kiosk
