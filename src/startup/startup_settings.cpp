/*
 * Reads the startup inputs into the shared G: the command-line switches, the version text, the
 * display keys, the printer, print and display settings, and the fixed printer command strings.
 * The readers go through Key, which reads the configuration by key, and Flag, which counts a value
 * as on only when it parses to exactly 1. In 설정_읽기 the raw slot values are read first and then
 * cleaned and validated in later steps.
 */
#include "startup/startup_settings.h"

#include <QCoreApplication>
#include <algorithm>

#include "common/errors.h"
#include "common/ini.h"
#include "common/misc.h"
#include "common/state.h"

namespace kiosk {
namespace {

QString Key(const char16_t* key) { return ReadSetting(QString::fromUtf16(key)); }
bool Flag(const char16_t* key) { return ToLong(Key(key)) == 1; }

QString Bytes(std::initializer_list<char16_t> codes) {
  QString s;
  for (char16_t c : codes) s += QChar(c);
  return s;
}

// Trims only U+0020, not tabs or other white space; for example, "  COM1 " becomes "COM1".
QString TrimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

}  // namespace

QString CommandLineText(const QStringList& arguments) { return arguments.mid(1).join(u' '); }

void Main_Command_Argument_취득(const QString& commandLine) {
  Steps s(QStringLiteral("StartUp"), QStringLiteral("Main_Command_Argument_취득"),
          ErrorPolicy{ErrorPolicy::To::Log, {}, ErrorPolicy::Then::ProgTestDecides, QStringLiteral("E)")});
  QStringList words;
  // The text is split at each single blank, so two blanks in a row yield an empty word, which
  // matches no switch.
  s(1, [&] { words = commandLine.split(u' '); });
  for (const QString& word : words) {
    s(2, [&] {
      const QString w = word.toLower();
      if (w == u"-progtest") G.m_ProgTest = true;
      else if (w == u"-developermode") G.m_DeveloperMode = true;
    });
  }
}

void Main_Command_Argument_취득() {
  Main_Command_Argument_취득(CommandLineText(QCoreApplication::arguments()));
}

QString VersionText(int major, int minor, int revision) {
  return QStringLiteral("%1.%2.0.%3 #34").arg(major).arg(minor).arg(revision);
}

QString ProgramVersionText() { return VersionText(KIOSK_VERSION_MAJOR, KIOSK_VERSION_MINOR, KIOSK_VERSION_PATCH); }

void ReadDisplayKeys() {
  G.m_UseDualMonitor = Flag(키::UseDualMonitor);
  G.m_ScreenSize = ToLong(Key(키::ScreenSize));
  // Only 0 and 1 are kept; any other value, such as 2 or -1, becomes 0.
  if (G.m_ScreenSize < 0 || G.m_ScreenSize > 1) G.m_ScreenSize = 0;
  const QString leftC = Key(키::LeftC);
  // A missing or empty LeftC means 1024, while the other positions take whatever ToLong makes of
  // the value read.
  G.m_LeftC = leftC.isEmpty() ? 1024 : ToLong(leftC);
  G.m_TopC = ToLong(Key(키::TopC));
  G.m_LeftO = ToLong(Key(키::LeftO));
  G.m_TopO = ToLong(Key(키::TopO));
  G.m_UseLogo = Flag(키::UseLogo);
}

void BuildPrinterStrings() {
  G.m_EscInit = Bytes({0x1B, 0x40});
  G.m_EscBig = Bytes({0x1B, 0x21, 0x30});
  G.m_EscTall = Bytes({0x1B, 0x21, 0x10});
  G.m_EscNormal = Bytes({0x1B, 0x21, 0x00});
  G.m_EscCut = Bytes({0x1B, 0x69, 0x0A, 0x0A});
}

bool 설정_읽기() {
  Steps s(QStringLiteral("StartUp"), QStringLiteral("설정_읽기"), ErrorPolicy::Sink());
  static const char16_t* const names[4] = {키::prn0_name, 키::prn1_name, 키::prn2_name, 키::prn3_name};
  static const char16_t* const ports[4] = {키::prn0_port, 키::prn1_port, 키::prn2_port, 키::prn3_port};
  s(1, [&] {
    for (int i = 0; i < 4; ++i) {
      G.m_PrintSlotName[i] = Key(names[i]);
      G.m_PrintSlotPort[i] = Key(ports[i]);
    }
  });
  s(2, [&] { G.m_BaudRate = ToLong(Key(키::prn_conn_speed)); });
  s(3, [&] {
    for (int i = 0; i < 4; ++i) {
      QString& name = G.m_PrintSlotName[i];
      QString& port = G.m_PrintSlotPort[i];
      name = TrimBlanks(G.m_Util.CutAtNul(name));
      port = TrimBlanks(G.m_Util.CutAtNul(port).toUpper());
      // A slot needs both a name and a port. If either is empty both are cleared, so a slot is
      // either wholly set or wholly empty.
      if (name.isEmpty() || port.isEmpty()) {
        name.clear();
        port.clear();
      }
    }
  });
  s(4, [&] {
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    // Any rate that is not in the list, such as 4800, becomes 9600.
    if (std::find(std::begin(rates), std::end(rates), G.m_BaudRate) == std::end(rates)) G.m_BaudRate = 9600;
  });
  s(5, [&] {
    G.m_PrintWaitTime = Flag(키::예상대기시간출력);
    G.m_BigItems = Flag(키::상품확대);
    G.m_BigFooter = Flag(키::꼬리말확대);
  });
  s(6, [&] {
    G.m_Footer = G.m_Util.CutAtNul(Key(키::꼬리말)).replace(QString::fromUtf16(키::토큰_줄바꿈), QStringLiteral("\r\n"));
  });
  s(7, [&] {
    G.m_BlinkButton = Flag(키::뮤타르노_버튼_블링킹);
    G.m_HidePrices = Flag(키::단가사용안함);
  });
  return s.ok();
}

}  // namespace kiosk
