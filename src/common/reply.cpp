#include "common/reply.h"

#include "common/errors.h"

namespace kiosk {

namespace {
const QString kMask = QStringLiteral("********");
const QString kPasswordMarker = QStringLiteral("&PassWord=");
}  // namespace

FormBody::FormBody(const QString& id, const QString& password) {
  text_ = QStringLiteral("ID=") + id + kPasswordMarker;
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
  if (again >= 0 && (end < 0 || again < end)) end = again;
  if (end < 0) end = reply.size();
  return reply.mid(start, end - start).toString();
}

QList<QStringView> ListRecords(QStringView reply) {
  static const QString open = QString::fromUtf16(레코드_시작);
  static const QString close = QString::fromUtf16(레코드_끝);
  QList<QStringView> records;
  qsizetype at = reply.indexOf(open);
  while (at >= 0) {
    const qsizetype start = at + open.size();
    const qsizetype next = reply.indexOf(open, start);
    // The closing marker is only looked for up to the next record, so a reply
    // without any closing stays linear.
    const qsizetype limit = next < 0 ? reply.size() : next;
    const qsizetype end = reply.mid(start, limit - start).indexOf(close);
    records.append(reply.mid(start, end < 0 ? limit - start : end));
    at = next;
  }
  return records;
}

QString CountDelimiters(const QString& text, const QString& delimiter) {
  if (text.isEmpty() || delimiter.isEmpty()) return QStringLiteral("0");
  qsizetype n = 0;
  for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, at + delimiter.size())) ++n;
  return QString::number(n);
}

bool HasVerdict(QStringView reply, QStringView word) { return !word.isEmpty() && reply.contains(word); }

QString CollapseBreaks(const QString& text) {
  QString t = text;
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
  s(4, [&] { t.replace(QStringLiteral("\r\n"), QStringLiteral("!줄바꿈!")); });
  s(5, [&] { t.replace(u'\n', QStringLiteral("!줄!")); });
  return t;
}

QString QibDecodeAA(const QString& text) {
  Steps s(QStringLiteral("lib_MenuAdd"), QStringLiteral("QibDecodeAA"), ErrorPolicy::Log());
  QString t = text;
  s(1, [&] { t.replace(QStringLiteral("ccdd!!"), QStringLiteral("+")); });
  s(2, [&] { t.replace(QStringLiteral("플랏뚜ㅋ"), QStringLiteral("+")); });
  s(3, [&] { t.replace(QStringLiteral("!123!"), QString(QChar(0xFF06))); });
  s(4, [&] { t.replace(QStringLiteral("!줄바꿈!"), QStringLiteral("\r\n")); });
  s(5, [&] { t.replace(QStringLiteral("!줄!"), QStringLiteral("\r\n")); });
  return t;
}

}  // namespace kiosk
