#include "common/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "platform/codepage.h"
#include "platform/file_replace.h"
#include "platform/program_folder.h"

namespace kiosk {
namespace {

constexpr int kMaxValueBytes = 254;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray Trimmed(QByteArray b) {
  int s = 0, e = int(b.size());
  while (s < e && IsBlank(b[s])) ++s;
  while (e > s && (IsBlank(b[e - 1]) || b[e - 1] == '\r')) --e;
  return b.mid(s, e - s);
}

bool SameName(const QByteArray& bytes, const QString& name) {
  return FromAnsi(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

// One line of the file, parsed. Code page 949 trail bytes never collide with
// "[", "]", "=", blanks or line ends, so the bytes can be parsed directly.
struct Line {
  QByteArray raw;  // without its LF
  enum Kind { Other, Section, Key } kind = Other;
  QByteArray name;   // section or key name, trimmed
  QByteArray value;  // key value, trimmed
};

std::vector<Line> Parse(const QByteArray& content) {
  std::vector<Line> lines;
  qsizetype start = 0;
  while (start < content.size()) {
    qsizetype nl = content.indexOf('\n', start);
    if (nl < 0) nl = content.size();
    Line line;
    line.raw = content.mid(start, nl - start);
    const QByteArray t = Trimmed(line.raw);
    if (t.startsWith('[')) {
      const qsizetype close = t.indexOf(']');
      line.kind = Line::Section;
      line.name = Trimmed(t.mid(1, close < 0 ? -1 : close - 1));
    } else if (const qsizetype eq = t.indexOf('='); eq > 0) {
      line.kind = Line::Key;
      line.name = Trimmed(t.left(eq));
      line.value = Trimmed(t.mid(eq + 1));
    }
    lines.push_back(std::move(line));
    start = nl + 1;
  }
  return lines;
}

// Index range [first, end) of the first section called section; first = -1 when missing.
std::pair<int, int> FindSection(const std::vector<Line>& lines, const QString& section) {
  for (int i = 0; i < int(lines.size()); ++i) {
    if (lines[i].kind != Line::Section || !SameName(lines[i].name, section)) continue;
    int end = i + 1;
    while (end < int(lines.size()) && lines[end].kind != Line::Section) ++end;
    return {i, end};
  }
  return {-1, -1};
}

int FindKey(const std::vector<Line>& lines, std::pair<int, int> range, const QString& key) {
  if (range.first < 0) return -1;
  for (int i = range.first + 1; i < range.second; ++i)
    if (lines[i].kind == Line::Key && SameName(lines[i].name, key)) return i;
  return -1;
}

// The whole file; "" when it is missing. A file that exists but cannot be
// read raises: writing it anew would lose every other key. So does anything
// that is no regular file, opened without waiting (a FIFO would wait for a
// writer).
QByteArray ReadAll(const QString& file, bool* exists) {
  *exists = false;
  QFile f;
  if (const int err = OpenRegularFileToRead(file, f)) {
    if (err == ENOENT) return {};
    *exists = true;
    RaiseFileError(err, file);
  }
  *exists = true;
  return f.readAll();
}

// A file without write bits stays as it is, also for a privileged user: 0,
// or why it may not be written.
int Unwritable(const QString& file) {
  struct stat st {};
  const QByteArray native = QFile::encodeName(file);
  if (::stat(native.constData(), &st) != 0) return 0;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return ::access(native.constData(), W_OK) == 0 ? 0 : errno;
}

QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

}  // namespace

QString ReadIni(const QString& section, const QString& key, const QString& file) {
  try {
    bool exists = false;
    const std::vector<Line> lines = Parse(ReadAll(file, &exists));
    const int at = FindKey(lines, FindSection(lines, section), key);
    if (at < 0) return {};
    QByteArray v = lines[at].value;
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.mid(1, v.size() - 2);
    // Cut at 254 bytes without splitting a double-byte character.
    int cut = 0;
    while (cut < v.size()) {
      const int len = AnsiCharLength(v, cut);
      if (cut + len > kMaxValueBytes) break;
      cut += len;
    }
    return FromAnsi(v.left(cut));
  } catch (...) {
    return {};
  }
}

void WriteIni(const QString& section, const QString& key, const QString& value, const QString& file) {
  // A refused write ends here whatever "-progtest" says: the file keeps its content.
  Steps s(QStringLiteral("lib_INI"), QStringLiteral("WriteIni"),
          ErrorPolicy{ErrorPolicy::To::Log, QString(), ErrorPolicy::Then::End});
  bool exists = false;
  QByteArray content, out;
  s(1, [&] { content = ReadAll(file, &exists); });
  s(2, [&] {
    if (const int err = exists ? Unwritable(file) : 0) RaiseFileError(err, file);
  });
  s(3, [&] {
    std::vector<Line> lines = Parse(content);
    const bool crlf = content.isEmpty() || content.contains("\r\n");
    const QByteArray keyLine = ToAnsi(OneLine(key)) + '=' + ToAnsi(OneLine(value)) + (crlf ? "\r" : "");

    const auto range = FindSection(lines, section);
    const int at = FindKey(lines, range, key);
    if (at >= 0) {
      lines[at].raw = keyLine;
    } else if (range.first >= 0) {
      int insert = range.second;  // after the section's last non-blank line
      while (insert - 1 > range.first && Trimmed(lines[insert - 1].raw).isEmpty()) --insert;
      Line l;
      l.raw = keyLine;
      lines.insert(lines.begin() + insert, l);
    } else {
      Line header, entry;
      header.raw = '[' + ToAnsi(OneLine(section)) + ']' + (crlf ? "\r" : "");
      entry.raw = keyLine;
      lines.push_back(header);
      lines.push_back(entry);
    }
    out.reserve(content.size() + keyLine.size() + 16);
    for (const Line& l : lines) out += l.raw + '\n';
  });
  s(4, [&] {
    if (const int err = ReplaceFileContents(file, out)) RaiseFileError(err, file);
  });
}

QString ConfigFile() { return ProgramFile(QStringLiteral("Dovrane.cfg")); }

QString ReadSetting(const QString& key) { return ReadIni(QString::fromUtf16(키::섹션), key, ConfigFile()); }

void WriteSetting(const QString& key, const QString& value) {
  WriteIni(QString::fromUtf16(키::섹션), key, value, ConfigFile());
}

}  // namespace kiosk
