#include "common/widgets/fonts.h"

#include <QApplication>

#include "common/misc.h"

namespace kiosk {

QString KoreanFamily(const QString& designName) {
  const QString n = designName.trimmed().toLower();
  if (n.contains(u"잘난체") || n.contains(u"jalnan") || n.contains(u"스퀘어") || n.contains(u"square"))
    return QString::fromUtf16(글꼴::스퀘어라운드);
  if (n.contains(u"맑은") || n.contains(u"malgun") || n.contains(u"바른") || n.contains(u"barun"))
    return QString::fromUtf16(글꼴::바른고딕);
  if (n.contains(u"바탕") || n.contains(u"batang") || n.contains(u"궁서") || n.contains(u"명조") ||
      n.contains(u"myeongjo"))
    return QString::fromUtf16(글꼴::명조);
  return QString::fromUtf16(글꼴::고딕);  // 나눔고딕, 굴림, 돋움 and the rest
}

int PointsToPixels(double points) { return int(RoundHalfEven(points * 4.0 / 3.0)); }

QFont PixelFont(const QString& designName, int pixels, bool bold) {
  QFont f;
  // The Korean stand-in first, NanumGothic behind it for any glyph it lacks.
  f.setFamilies({KoreanFamily(designName), QString::fromUtf16(글꼴::고딕)});
  f.setPixelSize(pixels > 0 ? pixels : 1);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  // Unhinted: FreeType's auto-hinter reads a large part of a Korean font to
  // measure its zones (about 2 MB resident per font); antialiased text at
  // these pixel sizes reads as well without it.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont DesignFont(const QString& designName, double points, bool bold) {
  return PixelFont(designName, PointsToPixels(points), bold);
}

void InstallDefaultFont() { QApplication::setFont(PixelFont(QString::fromUtf16(글꼴::고딕), 12)); }

}  // namespace kiosk
