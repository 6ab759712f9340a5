#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace kiosk {

// What the settings window shows, one field per control. Lists hold the
// position of their chosen entry (-1: none), check boxes their state (0 clear,
// 1 ticked, 2 greyed), multi-line texts use CR LF between lines.
struct SettingsValues {
  QString 안내멘트, 호출멘트, 호출하단문구, 호출문구, 알림멘트;
  int slider = 0;                  // Slider1, 0..100
  int combo4 = -1;                 // alramkind
  int combo1 = -1;                 // visiblesb1
  int combo3 = -1;                 // visiblesb2
  int combo2 = -1;                 // calltime
  std::array<QString, 4> prnName, prnPort;
  QString prnConnSpeed;
  int 접수증출력 = 0, 예상대기시간출력 = 0, 상품확대 = 0, 꼬리말확대 = 0, 주문서출력 = 0;
  QString 꼬리말;
  int chkUseDualMonitor = 0;
  QString LeftC, TopC, LeftO, TopO;
  int opt화면크기 = -1;            // index of the chosen screen-size option
  int chkUseLogo = 0;
  int 뮤타르노_버튼_블링킹 = 0, 단가사용안함 = 0;
};

// The fixed lists of the window.
QStringList Combo1Items();  // visiblesb1
QStringList Combo2Items();  // calltime
QStringList Combo3Items();  // visiblesb2
QStringList Combo4Items();  // alramkind
QStringList PortItems();    // "없음", COM1..COM8
QStringList SpeedItems();   // prnConnSpeed

// Stored token <-> CR LF.
QString TokensToBreaks(const QString& stored, const QString& token);
QString BreaksToTokens(const QString& text, const QString& token);

// A stored text read as a decimal number brought to the nearest whole number
// (halves to even); nullopt when it is no number.
std::optional<int64_t> WholeNumber(const QString& text);
// A check-box state from a stored text: ToLong of it when 0, 1 or 2, else 0.
int CheckStateOf(const QString& text);

// The footer's width column: AnsiByteWidth of each CR LF line, joined by
// CR LF; "" for an empty text.
QString FooterWidths(const QString& footer);

// The load: reads section "Set" of the configuration file into values and
// writes the defaults of the empty companion keys (calltext, alramsound,
// visiblesb1, visiblesb2, calltime). Display settings come from the shared
// state. A failing step is skipped silently.
SettingsValues LoadSettingsValues();

// Close steps 1 to 5: writes the 34 keys in their fixed order and puts the
// display settings into the shared state. A failing step is skipped.
void SaveSettingsValues(const SettingsValues& v);

// The keys the close writes, in writing order.
QStringList SettingsWriteOrder();

}  // namespace kiosk
