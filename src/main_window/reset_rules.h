#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace kiosk {

struct MainLayout;

// --- Opening hours -------------------------------------------------------

// The current local time as HH:MM (24-hour, two digits each), from the
// replaceable clock.
QString NowHHMM();

// "26:30" -> "02:30": the hour minus 24, two digits, then the last three
// characters (colon and minutes).
QString NextDayClosing(const QString& closeTime);

// Whether now (HH:MM) lies within the opening hours; ordinal text
// comparisons, both ends inclusive, a closing past "24:00" continuing on the
// next day.
bool IsWithinOpeningHours(const QString& openTime, const QString& closeTime, const QString& now);

// The closed screen's text: "영업시간 : " open " ~ " closing as shown.
QString OpeningHoursText(const QString& openTime, const QString& closeTimeText);

// Whether a reset ends with the closed screen: outside the hours while the
// gate follows them (never before any reply has carried the hours), always
// while it is off.
bool ClosedAfterReset(bool hoursGate, bool hoursRead, const QString& openTime, const QString& closeTime,
                      const QString& now);

// --- What a reset shows ----------------------------------------------------

// The guest screen shown first (1 keypad or 0 start).
int FirstScreen(bool tableBSkip1);

// Who shows the store name after a reset.
struct StoreNamePlan {
  bool panelVisible;     // ssp상호 on the start screen
  bool infoVisible;      // ssp상호2 in the information area
  bool logoVisible;      // imp상호
  QString panelCaption;  // ssp상호
  QString infoCaption;   // ssp상호2
  QString coverCaption;  // ssp예상대기시간_커버
};
StoreNamePlan StoreNameAfterReset(bool useLogo, bool tableBSkip1, const QString& storeName);

// The number display after a reset: "010-" with the digits "010", or empty.
struct PhoneEntry {
  QString caption, tag;
};
PhoneEntry PhoneAfterReset(bool hide010);

// --- Texts and pictures ------------------------------------------------------

// The guidance text from the configuration value bottomtext2: blanks trimmed,
// "<vbCrLf>" (exact case) turned into CR LF; the three built-in lines when it
// is blank.
QString GuidanceText(const QString& bottomtext2);

// The 11 button pictures of a layout, picture 1 first: b001.gif to b011.gif,
// pictures 3 to 6 ending in "a.gif" in the 1024 x 768 layout.
QStringList ButtonPictureFiles(int screenSize);
inline constexpr int kButtonPictureCount = 11;
// Uses of the button pictures (numbers from 1).
namespace 버튼그림 {
inline constexpr int 시작 = 1, 시작_눌림 = 2, 키 = 3, 키_눌림 = 4, 넓은키 = 5, 넓은키_눌림 = 6;
inline constexpr int 접수 = 7, 접수_눌림 = 8, 확인 = 9, 확인_눌림 = 10, 시작_깜빡임 = 11;
}  // namespace 버튼그림

// The screen skins: which file goes to which control. Loaded only when the
// file exists.
enum class SkinTarget {
  Background,
  BackCmd,  // picBackCMD(0) and (1)
  OrderPanel,
  Image1_0,
  Image1_2,
  CounterPanel0,
  CounterPanel1,
  CounterPanel2,
  CompletionPanel,
  ClosedScreen,
  NoticeScreen,
  StoreName2,
  Guidance,
  PicLogo,
};
struct SkinFile {
  QString file;
  SkinTarget target;
};
// The window's construction (the same in both layouts).
std::vector<SkinFile> ConstructionSkins();
// The layout step of the reset.
std::vector<SkinFile> LayoutSkins(int screenSize);

}  // namespace kiosk
