/*
 * Moves the settings window's values between the stored setting keys and a SettingsValues record.
 * LoadSettingsValues reads each key in its own numbered step, turns stored line-break tokens back
 * into CR LF, bounds list positions and check states, and writes defaults for some empty keys; the
 * display settings come from the shared state G instead. SaveSettingsValues runs the other way: it
 * first copies the display fields into G and then writes them from G. Every step runs under a
 * silent, continuing policy, so a failing step leaves its field or key as it was and the next step
 * still runs.
 */
#include "admin/settings_values.h"

#include <cmath>

#include "common/errors.h"
#include "common/ini.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/util_lib.h"

namespace kiosk {

namespace {

// The line break of the window's multi-line texts; in storage each one is replaced by a token
// key's text.
const QString kCrLf = QStringLiteral("\r\n");

QString Key(const char16_t* k) { return QString::fromUtf16(k); }
// Key names arrive as UTF-16 constants, so every read and write goes through Key to get a QString.
QString Read(const char16_t* k) { return ReadSetting(Key(k)); }
void Write(const char16_t* k, const QString& v) { WriteSetting(Key(k), v); }

// Every step stands alone and nothing is reported.
Steps Silent(const char* procedure) {
  // With Then::Continue a trapped step never sets ended, so ok() stays true and only failed()
  // shows that a step went wrong.
  return Steps(QStringLiteral("frmSetting"), QString::fromUtf8(procedure),
               ErrorPolicy::Silent(ErrorPolicy::Then::Continue));
}

// A list position from a whole number: kept only inside the list.
int PositionIn(std::optional<int64_t> n, int count, int asWas) {
  // Example with count 3: 2 gives 2, while 3, -1 or nullopt give asWas, which the load passes as
  // -1 (no selection).
  if (!n || *n < 0 || *n >= count) return asWas;
  return int(*n);
}

// The same five speeds as SpeedItems.
bool KnownSpeed(int32_t baud) {
  return baud == 9600 || baud == 19200 || baud == 38400 || baud == 57600 || baud == 115200;
}

// Writes the state as its decimal text, e.g. 2 gives "2".
QString StateDigit(int state) { return QString::number(state); }

// An index outside the list, including -1, gives "". Saving combo2 = -1 therefore stores an empty
// calltime, and the next load replaces it with "5초".
QString ItemAt(const QStringList& items, int i) { return i >= 0 && i < items.size() ? items[i] : QString(); }

}  // namespace

// visiblesb1, visiblesb2 and alramkind store positions in these lists, so reordering or inserting
// items changes what an already stored number selects.
QStringList Combo1Items() { return {QStringLiteral("5팀"), QStringLiteral("10팀"), QStringLiteral("15팀")}; }
QStringList Combo3Items() { return {QStringLiteral("사용안함"), QStringLiteral("5팀"), QStringLiteral("10팀")}; }
// calltime stores the item's text rather than its position, so the load matches a stored text only
// if it is spelled exactly as here.
QStringList Combo2Items() {
  return {QStringLiteral("5초"),  QStringLiteral("7초"),  QStringLiteral("10초"),
          QStringLiteral("15초"), QStringLiteral("20초"), QStringLiteral("30초")};
}
QStringList Combo4Items() {
  return {QStringLiteral("0.고객님 입장하세요."), QStringLiteral("1.포장완료 되었습니다."),
          QStringLiteral("2.준비되었습니다. 카운터로 오세요."), QStringLiteral("3.카운터로 오세요."),
          QStringLiteral("4.준비되었습니다.")};
}
QStringList PortItems() {
  QStringList items{QStringLiteral("없음")};
  // "없음" sits at position 0, so COMn sits at position n.
  for (int i = 1; i <= 8; ++i) items << QStringLiteral("COM") + QString::number(i);
  return items;
}
QStringList SpeedItems() {
  return {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
          QStringLiteral("115200")};
}

QString TokensToBreaks(const QString& stored, const QString& token) {
  // Copies first, because QString::replace changes the string it is called on.
  QString t = stored;
  return t.replace(token, kCrLf);
}

QString BreaksToTokens(const QString& text, const QString& token) {
  QString t = text;
  return t.replace(kCrLf, token);
}

// Trims, then parses as a double; non-numbers and non-finite values give nullopt. The ±9e18 bound
// keeps the rounded result inside int64_t. Example: " 12 " gives 12.
std::optional<int64_t> WholeNumber(const QString& text) {
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d) || d > 9.0e18 || d < -9.0e18) return std::nullopt;
  return RoundHalfEven(d);
}

// Values outside 0..2 fall back to clear, e.g. "5" or "-1" gives 0.
int CheckStateOf(const QString& text) {
  const int32_t n = ToLong(text);
  return n >= 0 && n <= 2 ? int(n) : 0;
}

QString FooterWidths(const QString& footer) {
  // Without this check an empty footer would split into one empty line and yield one width entry
  // instead of "".
  if (footer.isEmpty()) return QString();
  QStringList widths;
  for (const QString& line : footer.split(kCrLf)) widths << QString::number(UtilLib::AnsiByteWidth(line));
  return widths.join(kCrLf);
}

// The texts use two different tokens: 알림멘트 is cut at its first NUL and uses 토큰_crlf, while the
// others use 토큰_vbCrLf; 호출문구 is read as is.
SettingsValues LoadSettingsValues() {
  SettingsValues v;
  Steps s = Silent("Form_Load");
  const QString vb = Key(키::토큰_vbCrLf);
  s(1, [&] { v.안내멘트 = TokensToBreaks(Read(키::bottomtext2), vb); });
  s(2, [&] { v.호출멘트 = TokensToBreaks(Read(키::calltext2), vb); });
  s(3, [&] { v.호출하단문구 = TokensToBreaks(Read(키::bottomtext), vb); });
  s(4, [&] { v.호출문구 = Read(키::calltext); });
  s(5, [&] { v.알림멘트 = TokensToBreaks(UtilLib::CutAtNul(Read(키::alarmtext)), Key(키::토큰_crlf)); });
  s(6, [&] {
    if (Read(키::calltext).isEmpty()) Write(키::calltext, QStringLiteral("호출되었습니다."));
  });
  s(7, [&] {
    // An empty key shows 100 and stores it. A stored number outside 0..100, or a non-number,
    // leaves slider at 0, e.g. "150" gives 0.
    const QString t = Read(키::alramsound);
    if (t.isEmpty()) {
      v.slider = 100;
      Write(키::alramsound, QStringLiteral("100"));
    } else if (const auto n = WholeNumber(t); n && *n >= 0 && *n <= 100) {
      v.slider = int(*n);
    }
  });
  s(8, [&] {
    const QString t = Read(키::alramkind);
    if (t.isEmpty()) {
      v.combo4 = 0;
    } else {
      // Negative values become 0, so "-3" selects the first item; a value past the five items,
      // e.g. "7", gives -1. An empty key selects item 0.
      const int32_t n = std::max<int32_t>(ToLong(t), 0);
      v.combo4 = PositionIn(n, int(Combo4Items().size()), -1);
    }
  });
  s(9, [&] {
    // The default is written before the read below, so an empty key shows position 0, "5팀".
    if (Read(키::visiblesb1).isEmpty()) Write(키::visiblesb1, QStringLiteral("0"));
    v.combo1 = PositionIn(WholeNumber(Read(키::visiblesb1)), int(Combo1Items().size()), -1);
  });
  s(10, [&] {
    // Here the default "1" selects "5팀", the second item of Combo3Items.
    if (Read(키::visiblesb2).isEmpty()) Write(키::visiblesb2, QStringLiteral("1"));
    v.combo3 = PositionIn(WholeNumber(Read(키::visiblesb2)), int(Combo3Items().size()), -1);
  });
  s(11, [&] {
    // An empty key gets "5초" stored, but combo2 stays -1 on this load; a text that is not in the
    // list also gives -1 through indexOf.
    const QString t = Read(키::calltime);
    if (t.isEmpty()) {
      Write(키::calltime, QStringLiteral("5초"));
    } else {
      v.combo2 = int(Combo2Items().indexOf(t));
    }
  });
  const char16_t* names[4] = {키::prn0_name, 키::prn1_name, 키::prn2_name, 키::prn3_name};
  const char16_t* ports[4] = {키::prn0_port, 키::prn1_port, 키::prn2_port, 키::prn3_port};
  for (size_t i = 0; i < 4; ++i) {
    // Each printer key is read in its own step, so one failing read does not stop the rest; steps
    // 12 and 13 repeat for every printer.
    s(12, [&] { v.prnName[i] = Read(names[i]); });
    s(13, [&] { v.prnPort[i] = Read(ports[i]); });
  }
  s(14, [&] {
    v.prnConnSpeed = Read(키::prn_conn_speed);
    // The test is on G.m_BaudRate, not on the stored text: an unlisted shared speed shows "9600"
    // whatever the key holds.
    if (!KnownSpeed(G.m_BaudRate)) v.prnConnSpeed = QStringLiteral("9600");
  });
  s(15, [&] { v.접수증출력 = CheckStateOf(Read(키::접수증출력)); });
  s(16, [&] { v.예상대기시간출력 = CheckStateOf(Read(키::예상대기시간출력)); });
  s(17, [&] { v.상품확대 = CheckStateOf(Read(키::상품확대)); });
  s(18, [&] { v.꼬리말확대 = CheckStateOf(Read(키::꼬리말확대)); });
  s(19, [&] { v.꼬리말 = TokensToBreaks(Read(키::꼬리말), Key(키::토큰_줄바꿈)); });
  s(20, [&] { v.주문서출력 = CheckStateOf(Read(키::주문서출력)); });
  s(21, [&] {
    v.chkUseDualMonitor = G.m_UseDualMonitor ? 1 : 0;
    v.LeftC = QString::number(G.m_LeftC);
    v.TopC = QString::number(G.m_TopC);
    v.LeftO = QString::number(G.m_LeftO);
    v.TopO = QString::number(G.m_TopO);
    // Any screen size other than 1 shows option 0.
    v.opt화면크기 = G.m_ScreenSize == 1 ? 1 : 0;
    v.chkUseLogo = G.m_UseLogo ? 1 : 0;
  });
  s(22, [&] { v.뮤타르노_버튼_블링킹 = CheckStateOf(Read(키::뮤타르노_버튼_블링킹)); });
  s(23, [&] { v.단가사용안함 = CheckStateOf(Read(키::단가사용안함)); });
  return v;
}

// Writes the keys in the same order as SettingsWriteOrder lists them.
void SaveSettingsValues(const SettingsValues& v) {
  Steps s = Silent("lblTerminate_Click");
  const QString vb = Key(키::토큰_vbCrLf);
  // 1. The texts and the companion's keys.
  s(1, [&] { Write(키::bottomtext2, BreaksToTokens(v.안내멘트, vb)); });
  s(2, [&] { Write(키::calltext2, BreaksToTokens(v.호출멘트, vb)); });
  s(3, [&] { Write(키::bottomtext, BreaksToTokens(v.호출하단문구, vb)); });
  // One line: a typed line break becomes a blank.
  s(4, [&] { Write(키::calltext, QString(v.호출문구).replace(kCrLf, QStringLiteral(" "))); });
  s(5, [&] { Write(키::alarmtext, BreaksToTokens(v.알림멘트, Key(키::토큰_crlf))); });
  s(6, [&] { Write(키::alramsound, QString::number(v.slider)); });
  s(7, [&] { Write(키::alramkind, QString::number(v.combo4)); });
  s(8, [&] { Write(키::visiblesb1, QString::number(v.combo1)); });
  s(9, [&] { Write(키::calltime, ItemAt(Combo2Items(), v.combo2)); });
  s(10, [&] { Write(키::visiblesb2, QString::number(v.combo3)); });
  // 2. The display settings take effect at once.
  s(11, [&] {
    // G is updated before steps 13 to 16, so the file receives the numbers after ToLong converted
    // them, not the typed text.
    G.m_UseDualMonitor = v.chkUseDualMonitor == 1;
    G.m_LeftC = ToLong(v.LeftC);
    G.m_TopC = ToLong(v.TopC);
    G.m_LeftO = ToLong(v.LeftO);
    G.m_TopO = ToLong(v.TopO);
    G.m_UseLogo = v.chkUseLogo == 1;
  });
  // 3.
  s(12, [&] { Write(키::UseDualMonitor, StateDigit(v.chkUseDualMonitor)); });
  s(13, [&] { Write(키::LeftC, QString::number(G.m_LeftC)); });
  s(14, [&] { Write(키::TopC, QString::number(G.m_TopC)); });
  s(15, [&] { Write(키::LeftO, QString::number(G.m_LeftO)); });
  s(16, [&] { Write(키::TopO, QString::number(G.m_TopO)); });
  s(17, [&] { Write(키::UseLogo, StateDigit(v.chkUseLogo)); });
  // 4.
  s(18, [&] {
    // Only 0 or 1 is taken; -1 (no option chosen) keeps the current size, which is still written.
    if (v.opt화면크기 == 0 || v.opt화면크기 == 1) G.m_ScreenSize = v.opt화면크기;
    Write(키::ScreenSize, QString::number(G.m_ScreenSize));
  });
  // 5.
  const char16_t* names[4] = {키::prn0_name, 키::prn1_name, 키::prn2_name, 키::prn3_name};
  const char16_t* ports[4] = {키::prn0_port, 키::prn1_port, 키::prn2_port, 키::prn3_port};
  for (size_t i = 0; i < 4; ++i) {
    s(19, [&] { Write(names[i], v.prnName[i]); });
    s(20, [&] { Write(ports[i], v.prnPort[i]); });
  }
  s(21, [&] { Write(키::prn_conn_speed, v.prnConnSpeed); });
  s(22, [&] { Write(키::접수증출력, StateDigit(v.접수증출력)); });
  s(23, [&] { Write(키::예상대기시간출력, StateDigit(v.예상대기시간출력)); });
  s(24, [&] { Write(키::상품확대, StateDigit(v.상품확대)); });
  s(25, [&] { Write(키::꼬리말확대, StateDigit(v.꼬리말확대)); });
  s(26, [&] { Write(키::꼬리말, BreaksToTokens(v.꼬리말, Key(키::토큰_줄바꿈))); });
  s(27, [&] { Write(키::주문서출력, StateDigit(v.주문서출력)); });
  s(28, [&] { Write(키::뮤타르노_버튼_블링킹, StateDigit(v.뮤타르노_버튼_블링킹)); });
  s(29, [&] { Write(키::단가사용안함, StateDigit(v.단가사용안함)); });
}

// The same 34 keys in the same order as SaveSettingsValues writes them; nothing ties the two lists
// together, so both must be changed at once.
QStringList SettingsWriteOrder() {
  const char16_t* keys[] = {키::bottomtext2, 키::calltext2, 키::bottomtext, 키::calltext, 키::alarmtext,
                            키::alramsound, 키::alramkind, 키::visiblesb1, 키::calltime, 키::visiblesb2,
                            키::UseDualMonitor, 키::LeftC, 키::TopC, 키::LeftO, 키::TopO, 키::UseLogo,
                            키::ScreenSize, 키::prn0_name, 키::prn0_port, 키::prn1_name, 키::prn1_port,
                            키::prn2_name, 키::prn2_port, 키::prn3_name, 키::prn3_port, 키::prn_conn_speed,
                            키::접수증출력, 키::예상대기시간출력, 키::상품확대, 키::꼬리말확대, 키::꼬리말,
                            키::주문서출력, 키::뮤타르노_버튼_블링킹, 키::단가사용안함};
  QStringList out;
  for (const char16_t* k : keys) out << Key(k);
  return out;
}

}  // namespace kiosk
