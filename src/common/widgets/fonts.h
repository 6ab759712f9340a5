#pragma once
#include <QFont>
#include <QString>

namespace kiosk {

// The design's font names are not installed on Linux. Each maps to a Korean
// family of fonts-nanum, set explicitly: without a Korean font Qt draws boxes
// for Hangul and reports nothing.
namespace 글꼴 {
inline constexpr char16_t 고딕[] = u"NanumGothic";
inline constexpr char16_t 바른고딕[] = u"NanumBarunGothic";
inline constexpr char16_t 스퀘어라운드[] = u"NanumSquareRound";
inline constexpr char16_t 명조[] = u"NanumMyeongjo";
}  // namespace 글꼴

// The installed family that stands in for a font name of the design
// ("여기어때 잘난체", "나눔고딕", "맑은 고딕", "굴림", ...); NanumGothic for
// any name it does not know.
QString KoreanFamily(const QString& designName);

// Points at 96 dpi to pixels (9 pt -> 12 px, 24 pt -> 32 px), halves to even.
int PointsToPixels(double points);

// The stand-in font at a pixel size (layout pixels are device pixels).
QFont DesignFont(const QString& designName, double points, bool bold = false);
QFont PixelFont(const QString& designName, int pixels, bool bold = false);

// The application's default font: NanumGothic, 12 px.
void InstallDefaultFont();

}  // namespace kiosk
