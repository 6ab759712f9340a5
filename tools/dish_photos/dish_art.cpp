/*
 * Paints procedural pictures of dishes and drinks with Qt, plus a store logo and a sensor-noise
 * pass over finished pixels. Draw sets up a fixed 1000 x 750 canvas scaled to cover the image and
 * picks the painter for a Kind. Each painter works back to front: a table or backdrop, then
 * plates, bowls or glasses, then contents drawn through Inside, which tilts and clips the
 * coordinates; a lighting pass goes over everything last. One Rng seeded by the caller is threaded
 * through every helper, so a picture depends on the seed and on the exact sequence of random
 * calls. KindForTitle maps a menu title to a Kind, and DrawLogo builds a separate image.
 */
#include "dish_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "art.h"

namespace dish {
namespace {

// Every dish is laid out on a canvas of 1000 x 750 that covers the image
// (a 1000 x 1000 photo shows its middle 750 x 750).
constexpr double kW = 1000, kH = 750;
// Seen from above at an angle: a circle on the table is an ellipse this flat.
constexpr double kTilt = 0.72;
// Used for all angle maths in radians; Qt's own arc and chord calls below take degrees or
// sixteenths of a degree instead.
constexpr double kPi = 3.14159265358979;

// Wraps one mt19937 engine that every helper takes by reference, so a whole picture consumes a
// single random stream. The engine's sequence for a seed is fixed by the standard, but the
// distributions built on each call are library-defined, so exact pictures for a seed can differ
// between standard libraries.
class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  // Builds a fresh distribution per call and returns a value in [a, b).
  double Uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(engine_); }
  // Both ends are inclusive: Int(0, 2) yields 0, 1 or 2.
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine_); }
  // Moves red, green and blue independently by up to ±amount, clamped to 0..255, and keeps alpha.
  // With amount 16 a red of 250 can become anything from 234 to 255.
  QColor Jitter(const QColor& c, int amount) {
    auto j = [&](int v) { return std::clamp(v + Int(-amount, amount), 0, 255); };
    return QColor(j(c.red()), j(c.green()), j(c.blue()), c.alpha());
  }
  // A point inside the circle of radius r around the origin, in tilted coordinates.
  QPointF InCircle(double r) {
    // The square root spreads points evenly over the disc's area instead of bunching them at the
    // centre: a draw of 0.25 lands at half the radius, since the inner half-radius disc holds a
    // quarter of the area.
    const double a = Uni(0, 2 * kPi), d = r * std::sqrt(Uni(0, 1));
    return {d * std::cos(a), d * std::sin(a)};
  }

 private:
  std::mt19937 engine_;
};

// Unpacks a 0xRRGGBB literal into a colour with the given alpha; Rgb(0x102030) gives (16, 32, 48).
QColor Rgb(uint32_t v, int alpha = 255) { return QColor(int(v >> 16) & 255, int(v >> 8) & 255, int(v) & 255, alpha); }

// Scales each channel by f with rounding and clamping to 0..255, alpha untouched; f above 1
// lightens, below 1 darkens. With f = 1.25, (200, 100, 50) becomes (250, 125, 63), the half
// rounded away from zero by lround.
QColor Shade(const QColor& c, double f) {
  auto s = [&](int v) { return std::clamp(int(std::lround(v * f)), 0, 255); };
  return QColor(s(c.red()), s(c.green()), s(c.blue()), c.alpha());
}

// An irregular rounded blob around the origin: radius r, wobbling by `wobble`.
QPainterPath Blob(Rng& r, double rx, double ry, double wobble, int points = 9) {
  // Places `points` vertices at equal angles from a random start, each at its ellipse radius times
  // 1 + U(-wobble, wobble), so a wobble of 0.3 lets a radius range from 0.7 to 1.3 times rx or ry.
  // The outline then runs through the midpoints of neighbouring vertices, using each vertex as a
  // quadratic control point, which gives a smooth closed curve. At least one point is needed, as
  // indices are taken modulo n.
  std::vector<QPointF> pts;
  const double start = r.Uni(0, 2 * kPi);
  for (int i = 0; i < points; ++i) {
    const double a = start + 2 * kPi * i / points;
    const double k = 1 + r.Uni(-wobble, wobble);
    pts.emplace_back(rx * k * std::cos(a), ry * k * std::sin(a));
  }
  QPainterPath path;
  const int n = int(pts.size());
  auto mid = [&](int i) { return (pts[size_t(i % n)] + pts[size_t((i + 1) % n)]) / 2; };
  path.moveTo(mid(0));
  for (int i = 1; i <= n; ++i) path.quadTo(pts[size_t(i % n)], mid(i));
  path.closeSubpath();
  return path;
}

// Fills a path with a colour lit from the top left.
void Lit(QPainter& p, const QPainterPath& path, const QColor& c, double light = 1.25, double dark = 0.75) {
  // Stretches a linear gradient along the diagonal of the path's bounding box: the top left gets
  // the colour times `light`, 55 % of the way along the plain colour, the bottom right the colour
  // times `dark`. It leaves the painter with no pen and this gradient as brush, which later
  // drawing in the same state inherits.
  const QRectF b = path.boundingRect();
  QLinearGradient g(b.topLeft(), b.bottomRight());
  g.setColorAt(0, Shade(c, light));
  g.setColorAt(0.55, c);
  g.setColorAt(1, Shade(c, dark));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
}

// The gradient's radius is the larger of rx and ry, so the white fades to nothing only at the ends
// of the long axis and is cut off earlier along the short one. Callers dim it further with
// setOpacity, which multiplies with `alpha`.
void Gloss(QPainter& p, QPointF at, double rx, double ry, int alpha) {
  QRadialGradient g(at, std::max(rx, ry));
  g.setColorAt(0, QColor(255, 255, 255, alpha));
  g.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(at, rx, ry);
}

// Squashes the y axis by ry / rx so that a circular radial gradient of radius rx draws as an
// ellipse rx by ry; save and restore keep the squash from reaching later drawing. The shade fades
// from `alpha` at the centre to two thirds of it at 65 % out (integer division: 120 gives 80) and
// to nothing at the edge. rx must not be zero.
void SoftShadow(QPainter& p, QPointF c, double rx, double ry, int alpha) {
  p.save();
  p.translate(c);
  p.scale(1, ry / rx);
  QRadialGradient g(QPointF(0, 0), rx);
  g.setColorAt(0, QColor(20, 12, 6, alpha));
  g.setColorAt(0.65, QColor(20, 12, 6, alpha * 2 / 3));
  g.setColorAt(1, QColor(20, 12, 6, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(0, 0), rx, rx);
  p.restore();
}

// ---------------------------------------------------------------- tables

enum class Table { Wood, DarkWood, Slate, Linen };

// Fills a rectangle 200 units beyond every side of the canvas, then adds the chosen style's
// texture. Every style consumes random values, so the dish drawn afterwards depends on how many
// the table used.
void DrawTable(QPainter& p, Rng& r, Table style, bool sideView) {
  const QRectF all(-200, -200, kW + 400, kH + 400);
  switch (style) {
    case Table::Wood:
    case Table::DarkWood: {
      const QColor base = style == Table::Wood ? Rgb(0xA9794C) : Rgb(0x4A3222);
      p.fillRect(all, base);
      // Planks are 70 high for a side view and 150 to 190 from above; the loop lays them from y =
      // -200 until the lower margin is covered.
      const double plank = sideView ? 70 : r.Uni(150, 190);
      for (double y = -200; y < kH + 200; y += plank) {
        // Each plank gets its own brightness, 0.88 to 1.1 times the base.
        const QColor c = Shade(base, r.Uni(0.88, 1.1));
        p.fillRect(QRectF(-200, y, kW + 400, plank), c);
        // The grain: long wavy lines, a little darker or lighter.
        for (int i = 0; i < 26; ++i) {
          QPainterPath grain;
          const double gy = y + r.Uni(0, plank), amp = r.Uni(1, 6), len = r.Uni(120, 420), phase = r.Uni(0, 6);
          grain.moveTo(-200, gy);
          // Each grain line is sampled every 20 units across the full width as a sine of amplitude
          // amp and wavelength len.
          for (double x = -200; x <= kW + 200; x += 20) grain.lineTo(x, gy + amp * std::sin(x / len * 2 * kPi + phase));
          // Int(0, 2) is non-zero two times in three, so most grain lines are darker than their
          // plank.
          const bool darker = r.Int(0, 2) != 0;
          p.setPen(QPen(darker ? Shade(c, 0.78) : Shade(c, 1.12), r.Uni(0.8, 3.2)));
          p.setBrush(Qt::NoBrush);
          p.setOpacity(r.Uni(0.25, 0.6));
          p.drawPath(grain);
        }
        // Opacity goes back to 1 before the gap line, otherwise the last grain line's random
        // opacity would fade it.
        p.setOpacity(1);
        p.fillRect(QRectF(-200, y, kW + 400, 3), Shade(base, 0.45));  // the gap between planks
      }
      break;
    }
    case Table::Slate: {
      const QColor base = Rgb(0x3B3E42);
      p.fillRect(all, base);
      // Sixty soft blots of lighter or darker stone. Each ellipse has radius 200, but its gradient
      // radius is 40 to 180; beyond that Qt's default pad spread keeps the transparent end colour,
      // so only the gradient radius shows.
      for (int i = 0; i < 60; ++i) {
        const QPointF c(r.Uni(-100, kW + 100), r.Uni(-100, kH + 100));
        QRadialGradient g(c, r.Uni(40, 180));
        g.setColorAt(0, r.Jitter(Shade(base, r.Uni(0.8, 1.25)), 6));
        g.setColorAt(1, QColor(base.red(), base.green(), base.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, 200, 200);
      }
      break;
    }
    case Table::Linen: {
      const QColor base = Rgb(0xE9E0D0);
      p.fillRect(all, base);
      // All threads draw at 22 % opacity, vertical then horizontal, 4 units apart, with one end
      // nudged by up to 2 units so the weave is not ruler-straight; opacity is restored after both
      // loops.
      p.setOpacity(0.22);
      for (double x = -200; x < kW + 200; x += 4) {
        p.setPen(QPen(r.Jitter(Shade(base, 0.9), 8), 1.2));
        p.drawLine(QPointF(x, -200), QPointF(x + r.Uni(-2, 2), kH + 200));
      }
      for (double y = -200; y < kH + 200; y += 4) {
        p.setPen(QPen(r.Jitter(Shade(base, 0.92), 8), 1.2));
        p.drawLine(QPointF(-200, y), QPointF(kW + 200, y + r.Uni(-2, 2)));
      }
      p.setOpacity(1);
      break;
    }
  }
}

// Light from the top left, falling off towards the corners.
void LightAndVignette(QPainter& p) {
  // One radial gradient centred at (350, 225) with radius 900 does both jobs: a warm tint of alpha
  // 40 at the centre fades to clear 450 units out, then darkness builds to alpha 110 at 900 units,
  // so the far corners darken most. Draw calls it after every painter, so it lies over the whole
  // picture.
  QRadialGradient light(QPointF(kW * 0.35, kH * 0.3), kW * 0.9);
  light.setColorAt(0, QColor(255, 244, 225, 40));
  light.setColorAt(0.5, QColor(255, 244, 225, 0));
  light.setColorAt(1, QColor(0, 0, 0, 110));
  p.setPen(Qt::NoPen);
  p.setBrush(light);
  p.drawRect(QRectF(-200, -200, kW + 400, kH + 400));
}

// ---------------------------------------------------------------- bowls and plates

enum class Ware { Earthenware, Porcelain, Steel, Stone, Brass, Black };

// The four tones DrawBowl uses: the rim's face, the light and dark stops of the outside wall's
// gradient, and the inner wall.
struct WareColours {
  QColor rim, outerLight, outerDark, inner;
};

WareColours ColoursOf(Ware w) {
  switch (w) {
    case Ware::Earthenware: return {Rgb(0x3A2A22), Rgb(0x5A4032), Rgb(0x1A110C), Rgb(0x2A1C15)};
    case Ware::Porcelain: return {Rgb(0xF6F3EC), Rgb(0xF2EEE6), Rgb(0xA8A196), Rgb(0xE6E0D5)};
    case Ware::Steel: return {Rgb(0xD9DCDF), Rgb(0xE8EAEC), Rgb(0x6E7378), Rgb(0xB9BDC1)};
    case Ware::Stone: return {Rgb(0x303234), Rgb(0x4A4C4F), Rgb(0x141516), Rgb(0x242526)};
    case Ware::Brass: return {Rgb(0xD9AE58), Rgb(0xE6C173), Rgb(0x7A561C), Rgb(0xB98B36)};
    case Ware::Black: return {Rgb(0x222222), Rgb(0x3A3A3A), Rgb(0x0C0C0C), Rgb(0x1A1A1A)};
  }
  // Reached only with a value outside the enumerators; the result holds default-constructed
  // colours.
  return {};
}

// A bowl of radius r (its rim) standing on the table at c, `depth` tall as
// seen. Returns the middle of what it holds; the contents are drawn in
// tilted coordinates of radius 0.86 r around it.
QPointF DrawBowl(QPainter& p, QPointF c, double r, double depth, Ware w) {
  // Draws back to front: shadow, outer body, glint, rim face, then the inner wall at 93 % of the
  // rim, so the rim shows as a ring 7 % wide. For r = 300 and depth 130 the foot's half width rb
  // is 186, the rim ellipse is 600 by 432, and the returned centre for the contents lies 15 units
  // below c.
  const WareColours k = ColoursOf(w);
  SoftShadow(p, c + QPointF(r * 0.16, depth + r * 0.05), r * 1.12, r * kTilt * 0.95, 120);
  const double rb = r * 0.62;  // the foot
  // The body outline runs down the left side to the foot, along the lower half of the foot
  // ellipse, up the right side and back along the near half of the rim ellipse, so only the
  // outside below the rim is filled.
  QPainterPath body;
  body.moveTo(c.x() - r, c.y());
  body.cubicTo(c.x() - r, c.y() + depth * 0.75, c.x() - rb * 1.1, c.y() + depth, c.x() - rb, c.y() + depth);
  body.arcTo(QRectF(c.x() - rb, c.y() + depth - rb * kTilt * 0.5, 2 * rb, rb * kTilt), 180, 180);
  body.cubicTo(c.x() + rb * 1.1, c.y() + depth, c.x() + r, c.y() + depth * 0.75, c.x() + r, c.y());
  body.arcTo(QRectF(c.x() - r, c.y() - r * kTilt, 2 * r, 2 * r * kTilt), 0, -180);
  QLinearGradient side(c.x() - r, 0, c.x() + r, 0);
  side.setColorAt(0, k.outerDark);
  side.setColorAt(0.3, k.outerLight);
  side.setColorAt(0.55, Shade(k.outerLight, 0.9));
  side.setColorAt(1, k.outerDark);
  p.setPen(Qt::NoPen);
  p.setBrush(side);
  p.drawPath(body);
  // A glint down the lit side.
  p.setOpacity(w == Ware::Earthenware || w == Ware::Stone || w == Ware::Black ? 0.25 : 0.45);
  Gloss(p, QPointF(c.x() - r * 0.45, c.y() + depth * 0.45), r * 0.12, depth * 0.35, 255);
  p.setOpacity(1);
  // The rim and the inner wall.
  QRadialGradient rim(c + QPointF(-r * 0.3, -r * 0.3 * kTilt), r * 1.4);
  rim.setColorAt(0, Shade(k.rim, 1.2));
  rim.setColorAt(1, Shade(k.rim, 0.8));
  p.setBrush(rim);
  p.drawEllipse(c, r, r * kTilt);
  QLinearGradient wall(0, c.y() - r * kTilt, 0, c.y() + r * kTilt);
  wall.setColorAt(0, Shade(k.inner, 1.15));
  wall.setColorAt(1, Shade(k.inner, 0.7));
  p.setBrush(wall);
  p.drawEllipse(c, r * 0.93, r * 0.93 * kTilt);
  // Moves the contents' centre 0.05 r below the rim's centre.
  return c + QPointF(0, r * 0.05);
}

// A plate (a low dish) of radius r at c; its well is 0.72 r.
void DrawPlate(QPainter& p, QPointF c, double r, const QColor& colour, bool oval = false) {
  // An oval plate widens only the x radius, by 1.3; the y radius is r times kTilt either way. A
  // copy darkened to 0.7 is drawn 0.05 r lower first to show the plate's edge, then the lit top,
  // then the well at 74 % of both radii. For a round plate of r = 360 that is 360 by 259.2 with a
  // well of 266.4 by 191.8.
  const double rx = oval ? r * 1.3 : r, ry = r * kTilt;
  SoftShadow(p, c + QPointF(r * 0.1, r * 0.12), rx * 1.08, ry * 1.1, 110);
  p.setPen(Qt::NoPen);
  p.setBrush(Shade(colour, 0.7));
  p.drawEllipse(c + QPointF(0, r * 0.05), rx, ry);
  QRadialGradient g(c + QPointF(-rx * 0.3, -ry * 0.4), rx * 1.5);
  g.setColorAt(0, Shade(colour, 1.08));
  g.setColorAt(1, Shade(colour, 0.82));
  p.setBrush(g);
  p.drawEllipse(c, rx, ry);
  QRadialGradient well(c, rx * 0.8);
  well.setColorAt(0, colour);
  well.setColorAt(0.9, Shade(colour, 0.93));
  well.setColorAt(1, Shade(colour, 0.86));
  p.setBrush(well);
  p.drawEllipse(c, rx * 0.74, ry * 0.74);
}

// Runs `draw` in tilted coordinates around c, clipped to radius r.
void Inside(QPainter& p, QPointF c, double r, const std::function<void()>& draw, double rx = 0) {
  // Moves the origin to c and squashes y by kTilt, so `draw` works in untilted units while
  // everything it paints lands flattened like the ware's ellipse; the clip is an ellipse of rx (or
  // r when rx is 0 or less) by r in those units. Restore undoes both transform and clip.
  // SpicyPork's Inside(c, 260, ..., 330) clips to 330 by 260, which shows as 330 by 187.2.
  p.save();
  p.translate(c);
  p.scale(1, kTilt);
  QPainterPath clip;
  clip.addEllipse(QPointF(0, 0), rx > 0 ? rx : r, r);
  p.setClipPath(clip);
  draw();
  p.restore();
}

// Paints a disc of radius 1.5 r around the origin, wider than the clip it is drawn under, so the
// clip alone gives the surface its edge; the gradient's bright spot sits up and left of centre.
void Liquid(QPainter& p, double r, const QColor& c) {
  QRadialGradient g(QPointF(-r * 0.25, -r * 0.3), r * 1.4);
  g.setColorAt(0, Shade(c, 1.18));
  g.setColorAt(0.6, c);
  g.setColorAt(1, Shade(c, 0.62));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(0, 0), r * 1.5, r * 1.5);
}

// Little drops of fat or oil on a broth.
void OilDrops(QPainter& p, Rng& r, double radius, const QColor& c, int n) {
  // Each of n drops is a round dot of radius 2 to 9 at an even spread over the disc, with its own
  // alpha between 60 and 150 over the given colour's channels.
  for (int i = 0; i < n; ++i) {
    const QPointF at = r.InCircle(radius);
    const double s = r.Uni(2, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c.red(), c.green(), c.blue(), r.Int(60, 150)));
    p.drawEllipse(at, s, s);
  }
}

// ---------------------------------------------------------------- ingredients

void Tofu(QPainter& p, Rng& r, QPointF at, double s, const QColor& colour = Rgb(0xF1E8D6)) {
  // Turned up to 40° either way; the same rounded square is drawn first darkened and shifted down
  // and right, then lit on top, so one side shows as depth.
  p.save();
  p.translate(at);
  p.rotate(r.Uni(-40, 40));
  QPainterPath cube;
  cube.addRoundedRect(QRectF(-s / 2, -s / 2, s, s), s * 0.18, s * 0.18);
  p.setPen(Qt::NoPen);
  p.setBrush(Shade(colour, 0.72));
  p.drawPath(cube.translated(s * 0.08, s * 0.12));  // its side in the broth
  Lit(p, cube, colour, 1.05, 0.86);
  p.restore();
}

void Kimchi(QPainter& p, Rng& r, QPointF at, double s) {
  p.save();
  p.translate(at);
  p.rotate(r.Uni(0, 360));
  // A leaf is a seven-point blob s by 0.55 s; the base colour's alpha of 225 survives Jitter,
  // which keeps alpha.
  const QPainterPath leaf = Blob(r, s, s * 0.55, 0.35, 7);
  Lit(p, leaf, r.Jitter(Rgb(0xC93A22, 225), 16), 1.2, 0.7);
  // The pale stem of the cabbage leaf.
  p.setPen(QPen(QColor(245, 200, 160, 150), s * 0.18, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-s * 0.7, 0), QPointF(s * 0.6, r.Uni(-s * 0.2, s * 0.2)));
  p.restore();
}

void GreenOnion(QPainter& p, Rng& r, QPointF at, double s) {
  p.save();
  p.translate(at);
  p.rotate(r.Uni(0, 180));
  // A ring: a green outline 0.32 s wide round a translucent pale centre, its height 0.55 to 0.9 of
  // its width.
  p.setPen(QPen(r.Jitter(Rgb(0x3F8F2A), 12), s * 0.32));
  p.setBrush(QColor(200, 230, 150, 160));
  p.drawEllipse(QPointF(0, 0), s, s * r.Uni(0.55, 0.9));
  p.restore();
}

void Flakes(QPainter& p, Rng& r, double radius, const QColor& c, int n, double size) {
  // Each flake gets its own jittered colour and its own radii, 0.5 to 1.2 times size across and
  // 0.4 to 1 times size down.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < n; ++i) {
    p.setBrush(r.Jitter(c, 20));
    const QPointF at = r.InCircle(radius);
    p.drawEllipse(at, size * r.Uni(0.5, 1.2), size * r.Uni(0.4, 1));
  }
}

void Meat(QPainter& p, Rng& r, QPointF at, double s, const QColor& colour, bool fat) {
  // An eight-point blob s long and 0.45 to 0.7 s wide, lit strongly, with a pale fat stripe across
  // it when `fat` is set and a gloss at 60 % opacity on its upper left, all in the piece's own
  // rotated frame.
  p.save();
  p.translate(at);
  p.rotate(r.Uni(0, 360));
  const QPainterPath piece = Blob(r, s, s * r.Uni(0.45, 0.7), 0.25, 8);
  Lit(p, piece, r.Jitter(colour, 14), 1.25, 0.65);
  if (fat) {
    p.setPen(QPen(QColor(240, 220, 195, 190), s * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-s * 0.6, -s * 0.15), QPointF(s * 0.6, -s * 0.1));
  }
  p.setOpacity(0.6);
  Gloss(p, QPointF(-s * 0.3, -s * 0.2), s * 0.3, s * 0.15, 200);
  p.setOpacity(1);
  p.restore();
}

void Strips(QPainter& p, Rng& r, QPointF at, double len, double width, const QColor& c, int n, double spread) {
  // Draws n curved strokes around `at`, each shifted by up to `spread` in x and y; every other
  // strip is turned a further 90°, so a pile crosses itself. Each strip gets a faint white copy
  // moved up and left by 0.2 of its width as a highlight.
  for (int i = 0; i < n; ++i) {
    p.save();
    p.translate(at + QPointF(r.Uni(-spread, spread), r.Uni(-spread, spread)));
    p.rotate(r.Uni(-50, 50) + (i % 2) * 90);
    QPainterPath strip;
    strip.moveTo(-len / 2, 0);
    strip.quadTo(0, r.Uni(-len * 0.2, len * 0.2), len / 2, r.Uni(-len * 0.1, len * 0.1));
    p.setPen(QPen(r.Jitter(c, 14), width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(strip);
    p.setPen(QPen(QColor(255, 255, 255, 60), width * 0.3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(strip.translated(-width * 0.2, -width * 0.2));
    p.restore();
  }
}

void Noodles(QPainter& p, Rng& r, double radius, const QColor& c, int n, double width, int steps = 14) {
  // Each noodle is a random walk of `steps` steps of 18 to 30 units that turns by up to 0.45
  // radians per step; each walk point is a quadratic control point and the midpoint to the next is
  // the end, so the strand bends smoothly. Fourteen steps make a strand of roughly 340 units,
  // which can run past the start radius; under Inside the clip cuts it off.
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < n; ++i) {
    QPainterPath path;
    QPointF at = r.InCircle(radius);
    double a = r.Uni(0, 2 * kPi);
    path.moveTo(at);
    for (int k = 0; k < steps; ++k) {
      a += r.Uni(-0.45, 0.45);
      const QPointF next = at + QPointF(std::cos(a), std::sin(a)) * r.Uni(18, 30);
      path.quadTo(at, (at + next) / 2);
      at = next;
    }
    p.setPen(QPen(r.Jitter(c, 12), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 255, 255, 45), width * 0.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.translated(-width * 0.25, -width * 0.25));
  }
}

void RiceGrains(QPainter& p, Rng& r, double radius, int n, const QColor& c = Rgb(0xF7F4EC)) {
  // Each grain is an ellipse 5.5 to 7.5 by 2.6 to 3.4 units at a random angle with a faint thin
  // outline, which keeps overlapping grains apart.
  for (int i = 0; i < n; ++i) {
    const QPointF at = r.InCircle(radius);
    p.save();
    p.translate(at);
    p.rotate(r.Uni(0, 180));
    p.setPen(QPen(QColor(150, 140, 120, 70), 0.8));
    p.setBrush(r.Jitter(c, 8));
    p.drawEllipse(QPointF(0, 0), r.Uni(5.5, 7.5), r.Uni(2.6, 3.4));
    p.restore();
  }
}

void FriedEgg(QPainter& p, Rng& r, QPointF at, double s) {
  // The white is a ten-point blob lit only faintly; the yolk, about 0.36 s across, is shifted up
  // to 0.1 s from the centre while its gradient's centre stays fixed up and left, so the bright
  // spot does not follow the yolk.
  p.save();
  p.translate(at);
  Lit(p, Blob(r, s, s * 0.9, 0.18, 10), Rgb(0xFBF8F0), 1.02, 0.88);
  QRadialGradient yolk(QPointF(-s * 0.12, -s * 0.12), s * 0.45);
  yolk.setColorAt(0, Rgb(0xFFD25A));
  yolk.setColorAt(0.7, Rgb(0xF5A623));
  yolk.setColorAt(1, Rgb(0xD9861A));
  p.setBrush(yolk);
  p.drawEllipse(QPointF(r.Uni(-s * 0.1, s * 0.1), r.Uni(-s * 0.1, s * 0.1)), s * 0.36, s * 0.34);
  Gloss(p, QPointF(-s * 0.12, -s * 0.14), s * 0.1, s * 0.07, 230);
  p.restore();
}

void HalfEgg(QPainter& p, Rng& r, QPointF at, double s) {
  p.save();
  p.translate(at);
  p.rotate(r.Uni(-30, 30));
  Lit(p, Blob(r, s, s * 0.7, 0.05, 10), Rgb(0xFAF7F0), 1.0, 0.85);
  QRadialGradient yolk(QPointF(0, 0), s * 0.5);
  yolk.setColorAt(0, Rgb(0xF8C94A));
  yolk.setColorAt(1, Rgb(0xE8A63A));
  p.setBrush(yolk);
  p.drawEllipse(QPointF(0, 0), s * 0.48, s * 0.36);
  p.restore();
}

void Sesame(QPainter& p, Rng& r, double radius, int n) {
  // Seeds are fixed ellipses 3.2 by 1.8 at random angles.
  for (int i = 0; i < n; ++i) {
    const QPointF at = r.InCircle(radius);
    p.save();
    p.translate(at);
    p.rotate(r.Uni(0, 180));
    p.setPen(Qt::NoPen);
    p.setBrush(r.Jitter(Rgb(0xEEDFC0), 12));
    p.drawEllipse(QPointF(0, 0), 3.2, 1.8);
    p.restore();
  }
}

void Scatter(Rng& r, double radius, int n, const std::function<void(QPointF)>& one) {
  // Calls `one` n times with points spread evenly over the disc; the callbacks draw with the same
  // Rng, so their random calls interleave with the positions.
  for (int i = 0; i < n; ++i) one(r.InCircle(radius));
}

// ---------------------------------------------------------------- top-down dishes

void Stew(QPainter& p, Rng& r, const QColor& broth, const std::function<void(double)>& toppings) {
  // The shared layout of the three stews: a random wooden table, a dark underplate 90 units below
  // the bowl, an earthenware bowl of radius 300, then inside it the broth, the dish's toppings and
  // last the bubbles, so bubbles lie over every topping. The toppings callback receives 0.8 of the
  // bowl radius, 240.
  DrawTable(p, r, r.Int(0, 1) ? Table::Wood : Table::DarkWood, false);
  // The bowl moves up to 30 units sideways at random; its height stays at 42 % of the canvas.
  const QPointF c(kW * 0.5 + r.Uni(-30, 30), kH * 0.42);
  // A saucer-like underplate, as the pot is served on.
  DrawPlate(p, c + QPointF(0, 90), 360, Rgb(0x2B2420));
  const double radius = 300;
  const QPointF in = DrawBowl(p, c, radius, 130, Ware::Earthenware);
  Inside(p, in, radius * 0.86, [&] {
    Liquid(p, radius * 0.86, broth);
    toppings(radius * 0.8);
    // Bubbles of a pot still on the boil.
    for (int i = 0; i < 26; ++i) {
      const QPointF at = r.InCircle(radius * 0.8);
      const double s = r.Uni(3, 11);
      p.setPen(QPen(QColor(255, 230, 200, 110), 1.4));
      p.setBrush(QColor(255, 255, 255, 30));
      p.drawEllipse(at, s, s);
    }
  });
}

void KimchiStew(QPainter& p, Rng& r) {
  // Later calls draw on top: oil first, then kimchi, tofu, meat and onion, with dark flakes over
  // all.
  Stew(p, r, Rgb(0xB8361C), [&](double rad) {
    OilDrops(p, r, rad, Rgb(0xF08A2A), 40);
    Scatter(r, rad * 0.9, 16, [&](QPointF at) { Kimchi(p, r, at, r.Uni(28, 46)); });
    Scatter(r, rad * 0.85, 7, [&](QPointF at) { Tofu(p, r, at, r.Uni(42, 58)); });
    Scatter(r, rad * 0.85, 8, [&](QPointF at) { Meat(p, r, at, r.Uni(20, 30), Rgb(0xC4876A), true); });
    Scatter(r, rad * 0.9, 22, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(8, 13)); });
    Flakes(p, r, rad, Rgb(0x7A1A0C), 80, 2.5);
  });
}

void SoybeanStew(QPainter& p, Rng& r) {
  Stew(p, r, Rgb(0x8A6A3A), [&](double rad) {
    OilDrops(p, r, rad, Rgb(0xB89A60), 30);
    Scatter(r, rad * 0.85, 9, [&](QPointF at) { Tofu(p, r, at, r.Uni(40, 54)); });
    // Half-moons of courgette.
    Scatter(r, rad * 0.85, 10, [&](QPointF at) {
      // A half disc of radius 30, its upper curved edge traced again with a green arc.
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 360));
      QPainterPath moon;
      moon.moveTo(-30, 0);
      moon.arcTo(QRectF(-30, -30, 60, 60), 180, -180);
      moon.closeSubpath();
      Lit(p, moon, Rgb(0xD8E2A0), 1.05, 0.85);
      p.setPen(QPen(Rgb(0x4E7A2A), 5));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(-30, -30, 60, 60), 0, 180 * 16);
      p.restore();
    });
    Scatter(r, rad * 0.85, 8, [&](QPointF at) { Meat(p, r, at, r.Uni(18, 26), Rgb(0x9A7A5A), false); });
    Scatter(r, rad * 0.9, 16, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(8, 12)); });
    Scatter(r, rad * 0.9, 10, [&](QPointF at) {  // green chili rings
      p.setPen(QPen(Rgb(0x2F7A22), 4));
      p.setBrush(QColor(180, 210, 120, 140));
      p.drawEllipse(at, 10, 10);
    });
  });
}

void SoftTofuStew(QPainter& p, Rng& r) {
  Stew(p, r, Rgb(0xC23B1E), [&](double rad) {
    OilDrops(p, r, rad, Rgb(0xF29A3A), 50);
    // Large slightly translucent blobs, 40 to 70 by 30 to 50, kept within 0.7 of the radius.
    Scatter(r, rad * 0.7, 6, [&](QPointF at) {
      p.save();
      p.translate(at);
      Lit(p, Blob(r, r.Uni(40, 70), r.Uni(30, 50), 0.3, 9), QColor(246, 240, 228, 235), 1.03, 0.85);
      p.restore();
    });
    Scatter(r, rad * 0.8, 5, [&](QPointF at) {  // clams
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 360));
      QPainterPath shell;
      shell.moveTo(0, 12);
      shell.cubicTo(-26, 8, -22, -20, 0, -20);
      shell.cubicTo(22, -20, 26, 8, 0, 12);
      Lit(p, shell, Rgb(0x9C8E7C), 1.2, 0.7);
      p.restore();
    });
    // The egg sits up to 30 across and 20 down from the centre and comes before the onions and
    // flakes, which lie over it.
    FriedEgg(p, r, QPointF(r.Uni(-30, 30), r.Uni(-20, 20)), 30);
    Scatter(r, rad * 0.9, 24, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(7, 12)); });
    Flakes(p, r, rad, Rgb(0x6E160A), 90, 2.5);
  });
}

void RibSoup(QPainter& p, Rng& r) {
  // A porcelain bowl of radius 320 straight on the wood, with no underplate.
  DrawTable(p, r, Table::Wood, false);
  const QPointF c(kW * 0.5, kH * 0.42);
  const double radius = 320;
  const QPointF in = DrawBowl(p, c, radius, 120, Ware::Porcelain);
  Inside(p, in, radius * 0.86, [&] {
    Liquid(p, radius * 0.86, Rgb(0xC9A56A));
    OilDrops(p, r, radius * 0.8, Rgb(0xE8C98A), 60);
    Noodles(p, r, radius * 0.6, QColor(235, 225, 200, 140), 18, 4);  // glass noodles
    // Four ribs near the middle: a bone 190 long with a round knuckle at its left end and a large
    // meat piece centred 10 units right of the bone's middle, all turned together.
    for (int i = 0; i < 4; ++i) {
      const QPointF at = r.InCircle(radius * 0.45);
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 360));
      p.setPen(Qt::NoPen);
      p.setBrush(Rgb(0xE8DCC6));
      p.drawRoundedRect(QRectF(-95, -11, 190, 22), 11, 11);  // the rib's bone
      p.setBrush(Rgb(0xF2EADA));
      p.drawEllipse(QPointF(-95, 0), 16, 16);
      Meat(p, r, QPointF(10, 0), 70, Rgb(0x7A4A2E), true);
      p.restore();
    }
    Scatter(r, radius * 0.8, 30, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(8, 12)); });
    Scatter(r, radius * 0.7, 3, [&](QPointF at) {  // jujube
      p.setPen(Qt::NoPen);
      p.setBrush(Rgb(0x8E1E1A));
      p.drawEllipse(at, 14, 10);
    });
  });
}

void Bibimbap(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::Slate, false);
  const QPointF c(kW * 0.5, kH * 0.42);
  const double radius = 320;
  // The bowl is stone or brass at random.
  const QPointF in = DrawBowl(p, c, radius, 110, r.Int(0, 1) ? Ware::Stone : Ware::Brass);
  Inside(p, in, radius * 0.86, [&] {
    Liquid(p, radius * 0.86, Rgb(0xEDE6D6));
    // The cream base under the 900 grains keeps gaps between grains from showing the bowl.
    RiceGrains(p, r, radius * 0.86, 900);
    // The toppings in sectors round the egg.
    struct Topping {
      QColor colour;
      double len, width;
    };
    const Topping toppings[] = {{Rgb(0x2E5A1E), 46, 9},  {Rgb(0xE8782A), 60, 5}, {Rgb(0xF2E6B0), 54, 4},
                                {Rgb(0x6A4A2A), 56, 6},  {Rgb(0x7FA83A), 40, 9}, {Rgb(0x5A3A22), 24, 14},
                                {Rgb(0xB0702A), 50, 6}};
    const int n = int(std::size(toppings));
    for (int k = 0; k < n; ++k) {
      // Sector k sits at angle (k + 0.5) / 7 of a turn, 0.52 r = 166.4 from the centre, so the
      // first is at about 25.7°. Each gets 46 strips spread 56 units, 1.2 times the listed length
      // and 1.4 times the listed width.
      const double a = 2 * kPi * (k + 0.5) / n;
      const QPointF at(std::cos(a) * radius * 0.52, std::sin(a) * radius * 0.52);
      Strips(p, r, at, toppings[k].len * 1.2, toppings[k].width * 1.4, toppings[k].colour, 46, 56);
    }
    // A spoon of red pepper paste beside the egg.
    p.save();
    // The paste is drawn at (70, 40) before the egg of size 104, which can cover part of it.
    p.translate(70, 40);
    Lit(p, Blob(r, 34, 26, 0.2, 8), Rgb(0xB22214), 1.3, 0.7);
    p.restore();
    FriedEgg(p, r, QPointF(-10, -10), 104);
    Sesame(p, r, radius * 0.7, 60);
  });
}

void SpicyPork(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::DarkWood, false);
  const QPointF c(kW * 0.5, kH * 0.47);
  // An oval plate on dark wood; Inside gets rx 330 so the clip follows the oval.
  DrawPlate(p, c, 330, Rgb(0xF4F1EA), true);
  Inside(p, c, 260, [&] {
    Scatter(r, 240, 22, [&](QPointF at) {  // onion
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 360));
      p.setPen(QPen(QColor(245, 235, 215, 200), 10, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(-34, -34, 68, 68), 0, 150 * 16);
      p.restore();
    });
    // Three layers of 34 pieces on shrinking discs (235, 185, 135), so the pile is thickest in the
    // middle; only the top layer gets fat stripes.
    for (int layer = 0; layer < 3; ++layer)
      Scatter(r, 235 - layer * 50, 34, [&](QPointF at) { Meat(p, r, at, r.Uni(36, 58), Rgb(0xA8321A), layer == 2); });
    Scatter(r, 220, 14, [&](QPointF at) { Strips(p, r, at, 44, 8, Rgb(0x3E8A2A), 1, 0); });
    Scatter(r, 230, 30, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(7, 11)); });
    Sesame(p, r, 240, 120);
  }, 330);
}

void BulgogiSet(QPainter& p, Rng& r) {
  // Draws the tray centred on the canvas, four side plates along the back, the meat plate in the
  // middle, then the rice and soup bowls at the front, which overlap the middle plate because they
  // come later.
  DrawTable(p, r, Table::Wood, false);
  // The tray.
  p.save();
  p.translate(kW / 2, kH / 2);
  p.scale(1, kTilt / 0.72);
  SoftShadow(p, QPointF(16, 24), 470, 330, 130);
  QPainterPath tray;
  tray.addRoundedRect(QRectF(-460, -330, 920, 660), 40, 40);
  Lit(p, tray, Rgb(0x2A211C), 1.3, 0.8);
  p.restore();
  // Side dishes at the back, rice and soup at the front, the meat in the middle.
  const struct {
    // Each side pairs a plate centre with a filler that draws in Inside's tilted frame around that
    // centre.
    QPointF at;
    std::function<void(double)> fill;
  } sides[] = {
      {{220, 150}, [&](double rad) { Scatter(r, rad, 9, [&](QPointF at) { Kimchi(p, r, at, 22); }); }},
      {{410, 130}, [&](double rad) { Strips(p, r, {0, 0}, 40, 7, Rgb(0x2E5A1E), 28, rad * 0.6); }},
      {{600, 130}, [&](double rad) { Strips(p, r, {0, 0}, 44, 4, Rgb(0xF2E6B0), 30, rad * 0.6); }},
      {{790, 150}, [&](double rad) {
         Scatter(r, rad * 0.8, 8, [&](QPointF at) { Tofu(p, r, at, 26, Rgb(0xF2E07A)); });  // pickled radish
       }},
  };
  // Each side plate has radius 80 and its contents are clipped to 58, just inside the plate's well
  // of 0.74 × 80 = 59.2; the filler is handed 50.
  for (const auto& side : sides) {
    DrawPlate(p, side.at, 80, Rgb(0xF2EEE6));
    Inside(p, side.at, 58, [&] { side.fill(50); });
  }
  const QPointF meat(kW * 0.5, kH * 0.5);
  DrawPlate(p, meat, 210, Rgb(0x1E1E1E), true);
  Inside(p, meat, 160, [&] {
    Scatter(r, 150, 16, [&](QPointF at) { Strips(p, r, at, 40, 10, QColor(245, 235, 210, 210), 1, 0); });
    Scatter(r, 150, 44, [&](QPointF at) { Meat(p, r, at, r.Uni(28, 40), Rgb(0x6A3A1E), false); });
    Scatter(r, 150, 26, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(7, 10)); });
    Sesame(p, r, 150, 80);
  }, 210);
  // Rice front left, soup front right; each clip is 0.86 of its bowl radius (95 of 110, 99 of
  // 115), the share DrawBowl's contents are laid out for.
  const QPointF rice = DrawBowl(p, QPointF(240, 560), 110, 50, Ware::Steel);
  Inside(p, rice, 95, [&] {
    Liquid(p, 95, Rgb(0xEFEAE0));
    RiceGrains(p, r, 95, 260);
  });
  const QPointF soup = DrawBowl(p, QPointF(770, 560), 115, 55, Ware::Earthenware);
  Inside(p, soup, 99, [&] {
    Liquid(p, 99, Rgb(0x8A6A3A));
    Scatter(r, 80, 5, [&](QPointF at) { Tofu(p, r, at, 22); });
    Scatter(r, 90, 10, [&](QPointF at) { GreenOnion(p, r, at, 6); });
  });
}

void ColdNoodles(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::Linen, false);
  const QPointF c(kW * 0.5, kH * 0.42);
  const double radius = 330;
  // A steel bowl of radius 330 on linen.
  const QPointF in = DrawBowl(p, c, radius, 110, Ware::Steel);
  Inside(p, in, radius * 0.86, [&] {
    Liquid(p, radius * 0.86, Rgb(0xB89A72));
    // The icy broth on the left, the red sauce on the right.
    p.save();
    // A rectangle covering x ≥ 0 is intersected with the bowl clip, so the second Liquid paints
    // only the right half; restore brings back the full bowl clip for the noodles.
    QPainterPath right;
    right.addRect(QRectF(0, -radius, radius, 2 * radius));
    p.setClipPath(right, Qt::IntersectClip);
    Liquid(p, radius * 0.86, Rgb(0xB8301C));
    p.restore();
    // 170 short strands of 7 steps start within 0.45 r = 148.5 of the centre and cross both
    // halves.
    Noodles(p, r, radius * 0.45, Rgb(0x8E7E70), 170, 8, 7);
    p.save();
    p.setClipPath(QPainterPath(), Qt::NoClip);
    p.restore();
    // Ice in the broth.
    for (int i = 0; i < 6; ++i) {
      QPointF at = r.InCircle(radius * 0.6);
      // Ice is forced into the left half: x becomes −|x| − 40, so a draw at x = 30 lands at −70.
      at.setX(-std::abs(at.x()) - 40);
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 90));
      p.setPen(QPen(QColor(255, 255, 255, 140), 2));
      p.setBrush(QColor(230, 240, 245, 110));
      p.drawRoundedRect(QRectF(-22, -22, 44, 44), 8, 8);
      p.restore();
    }
    Strips(p, r, QPointF(-40, -60), 70, 7, Rgb(0x4E8A32), 18, 40);  // cucumber
    Strips(p, r, QPointF(60, -70), 60, 8, Rgb(0xF0E8C8), 10, 30);   // pear
    HalfEgg(p, r, QPointF(10, 10), 52);
    Sesame(p, r, radius * 0.6, 60);
  });
}

void RolledOmelette(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::Wood, false);
  const QPointF c(kW * 0.5, kH * 0.47);
  // A long plate.
  p.save();
  p.translate(c);
  p.scale(1, kTilt);
  SoftShadow(p, QPointF(14, 40), 420, 260, 110);
  QPainterPath plate;
  plate.addRoundedRect(QRectF(-400, -230, 800, 460), 60, 60);
  Lit(p, plate, Rgb(0xF3F0EA), 1.05, 0.85);
  p.restore();
  // Six slices 110 apart, centred from x −275 to 275 about c, each with a darker copy shifted (8,
  // 14) beneath it as its side.
  for (int i = 0; i < 6; ++i) {
    const QPointF at = c + QPointF(-275 + i * 110, r.Uni(-8, 8));
    p.save();
    p.translate(at);
    p.rotate(r.Uni(-4, 4));
    QPainterPath slice;
    slice.addRoundedRect(QRectF(-48, -120, 96, 240), 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0xC9952A));
    p.drawPath(slice.translated(8, 14));
    Lit(p, slice, Rgb(0xF4CB4A), 1.1, 0.85);
    // The roll's layers and its greens.
    p.setPen(QPen(QColor(220, 160, 40, 160), 3));
    p.setBrush(Qt::NoBrush);
    // Three rings, each inset 11 more across and 26 more down than the last, show the rolled
    // layers.
    for (int k = 1; k < 4; ++k) p.drawRoundedRect(QRectF(-48 + k * 11, -120 + k * 26, 96 - k * 22, 240 - k * 52), 24, 24);
    for (int k = 0; k < 14; ++k) {
      p.setPen(Qt::NoPen);
      // Dots with k = 0, 3, 6, 9 and 12 are orange, the other nine green.
      p.setBrush(k % 3 ? Rgb(0x3E8A2A) : Rgb(0xE0602A));
      p.drawEllipse(QPointF(r.Uni(-36, 36), r.Uni(-100, 100)), 4, 3);
    }
    p.restore();
  }
  // A line of ketchup.
  QPainterPath sauce;
  sauce.moveTo(c + QPointF(-300, 150));
  // Twelve segments 50 apart zigzag from x −300 to 300 below the slices, odd points 18 up and even
  // points 18 down.
  for (int k = 1; k <= 12; ++k) sauce.lineTo(c + QPointF(-300 + k * 50, 150 + (k % 2 ? -18 : 18)));
  p.setPen(QPen(Rgb(0xB8201A), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(sauce);
}

void KimchiPancake(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::DarkWood, false);
  const QPointF c(kW * 0.5, kH * 0.47);
  DrawPlate(p, c, 350, Rgb(0xE8E2D6));
  Inside(p, c, 270, [&] {
    QRadialGradient g(QPointF(-40, -40), 320);
    g.setColorAt(0, Rgb(0xE8783A));
    g.setColorAt(0.7, Rgb(0xC8502A));
    g.setColorAt(1, Rgb(0x8A3418));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A nearly round pancake (wobble 0.03) of radius 262, just inside the 270 clip.
    p.drawPath(Blob(r, 262, 262, 0.03, 14));
    // Browned spots and bits of kimchi and onion.
    Scatter(r, 240, 70, [&](QPointF at) {
      p.setBrush(QColor(90, 40, 15, r.Int(50, 130)));
      p.drawEllipse(at, r.Uni(6, 22), r.Uni(5, 16));
    });
    Scatter(r, 230, 26, [&](QPointF at) { Kimchi(p, r, at, r.Uni(16, 26)); });
    Scatter(r, 230, 30, [&](QPointF at) { GreenOnion(p, r, at, 7); });
    // Cut in wedges.
    p.setPen(QPen(QColor(70, 30, 10, 170), 5));
    // Four cuts through the centre at 0.2 radians plus k quarters of π make eight wedges; each
    // line runs 262 each way, out to the pancake's edge.
    for (int k = 0; k < 4; ++k) {
      const double a = kPi * k / 4 + 0.2;
      p.drawLine(QPointF(std::cos(a), std::sin(a)) * 262, QPointF(std::cos(a), std::sin(a)) * -262);
    }
  }, 270);
}

void RiceCakes(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::Slate, false);
  const QPointF c(kW * 0.5, kH * 0.45);
  DrawPlate(p, c, 340, Rgb(0xF1EDE4), true);
  // Red sauce under fish cake triangles, then 26 rice cakes on top with a gloss each, then the
  // egg, onions and seeds.
  Inside(p, c, 270, [&] {
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0xC22A16));
    p.drawPath(Blob(r, 320, 250, 0.08, 12));
    Scatter(r, 230, 8, [&](QPointF at) {  // fish cake
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 360));
      QPainterPath tri;
      tri.moveTo(-34, 24);
      tri.lineTo(34, 24);
      tri.lineTo(0, -34);
      tri.closeSubpath();
      Lit(p, tri, Rgb(0xD89A5A), 1.15, 0.75);
      p.restore();
    });
    Scatter(r, 240, 26, [&](QPointF at) {
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 180));
      QPainterPath cake;
      cake.addRoundedRect(QRectF(-46, -13, 92, 26), 13, 13);
      Lit(p, cake, Rgb(0xE8603E), 1.25, 0.7);
      Gloss(p, QPointF(-14, -5), 22, 5, 200);
      p.restore();
    });
    HalfEgg(p, r, QPointF(80, -40), 44);
    Scatter(r, 230, 24, [&](QPointF at) { GreenOnion(p, r, at, r.Uni(8, 11)); });
    Sesame(p, r, 230, 80);
  }, 340);
}

void Rice(QPainter& p, Rng& r) {
  // The table is wood or linen at random; 1400 grains over a cream base with a broad faint gloss.
  DrawTable(p, r, r.Int(0, 1) ? Table::Wood : Table::Linen, false);
  const QPointF c(kW * 0.5, kH * 0.42);
  const double radius = 260;
  const QPointF in = DrawBowl(p, c, radius, 140, Ware::Steel);
  Inside(p, in, radius * 0.86, [&] {
    Liquid(p, radius * 0.86, Rgb(0xEEE9DE));
    RiceGrains(p, r, radius * 0.86, 1400);
    Gloss(p, QPointF(-60, -60), 120, 90, 70);
  });
}

void Dumplings(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::Wood, false);
  const QPointF c(kW * 0.5, kH * 0.47);
  DrawPlate(p, c, 340, Rgb(0xF3F0EA), true);
  Inside(p, c, 260, [&] {
    // Eight dumplings on a fixed 4 by 2 grid, x at −180, −60, 60 and 180 and y at −70 and 80,
    // tilted −20° or −12° in turn.
    for (int i = 0; i < 8; ++i) {
      const QPointF at((i % 4) * 120 - 180, (i / 4) * 150 - 70);
      p.save();
      p.translate(at);
      p.rotate(-20 + (i % 2) * 8);
      QPainterPath moon;
      moon.moveTo(-70, 20);
      moon.cubicTo(-60, -60, 60, -60, 70, 20);
      moon.closeSubpath();
      Lit(p, moon, Rgb(0xF0D9A8), 1.08, 0.8);
      p.setPen(QPen(QColor(190, 150, 90, 170), 3));
      // Seven pleat lines fan down from the top edge; the middle ones start highest, at −28, and
      // the outer ones at −13.
      for (int k = -3; k <= 3; ++k) p.drawLine(QPointF(k * 16, -28 + std::abs(k) * 5), QPointF(k * 14, -10));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(170, 100, 30, 190));  // browned in the pan
      p.drawRoundedRect(QRectF(-68, 8, 136, 16), 8, 8);
      p.restore();
    }
  }, 340);
}

void RiceDrink(QPainter& p, Rng& r) {
  DrawTable(p, r, Table::Linen, false);
  const QPointF c(kW * 0.5, kH * 0.42);
  const double radius = 280;
  const QPointF in = DrawBowl(p, c, radius, 120, Ware::Brass);
  Inside(p, in, radius * 0.86, [&] {
    Liquid(p, radius * 0.86, Rgb(0xE6D8B6));
    // RiceGrains draws around the current origin, so translating to each point moves a whole
    // cluster of 14 grains there.
    Scatter(r, radius * 0.6, 24, [&](QPointF at) {
      p.save();
      p.translate(at);
      p.setOpacity(0.85);
      RiceGrains(p, r, 26, 14);
      p.setOpacity(1);
      p.restore();
    });
    Scatter(r, radius * 0.5, 6, [&](QPointF at) {  // pine nuts
      p.setPen(Qt::NoPen);
      p.setBrush(Rgb(0xF3E2B8));
      p.drawEllipse(at, 7, 4.5);
    });
    Gloss(p, QPointF(-80, -90), 140, 70, 80);
  });
}

void Coffee(QPainter& p, Rng& r) {
  DrawTable(p, r, r.Int(0, 1) ? Table::DarkWood : Table::Slate, false);
  const QPointF c(kW * 0.5, kH * 0.47);
  DrawPlate(p, c + QPointF(0, 30), 300, Rgb(0xF5F2EC));
  // The handle, then the cup.
  p.save();
  // The handle is drawn before the cup, so the cup's body covers its inner end; the cup is a
  // porcelain bowl of radius 215 on a saucer 30 lower.
  p.translate(c + QPointF(230, 10));
  p.rotate(10);
  p.setPen(QPen(Rgb(0xE8E4DC), 30, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, 0), QPointF(80, 10));
  p.restore();
  const QPointF in = DrawBowl(p, c, 215, 90, Ware::Porcelain);
  Inside(p, in, 185, [&] {
    // The pale stop at 92 % of the 200 radius falls at 184, just inside the 185 clip, which leaves
    // a thin bright ring at the edge of the crema.
    QRadialGradient crema(QPointF(-20, -20), 200);
    crema.setColorAt(0, Rgb(0x6A3E1E));
    crema.setColorAt(0.75, Rgb(0x4A2812));
    crema.setColorAt(0.92, Rgb(0xA8703A));
    crema.setColorAt(1, Rgb(0x3A1E0C));
    p.setPen(Qt::NoPen);
    p.setBrush(crema);
    p.drawEllipse(QPointF(0, 0), 190, 190);
    for (int i = 0; i < 40; ++i) {
      const QPointF at = r.InCircle(170);
      p.setBrush(QColor(200, 140, 80, r.Int(30, 90)));
      p.drawEllipse(at, r.Uni(2, 6), r.Uni(2, 6));
    }
    Gloss(p, QPointF(-60, -70), 60, 26, 120);
  });
}

// ---------------------------------------------------------------- drinks from the side

void Backdrop(QPainter& p, Rng& r) {
  // A warm room out of focus above the table's far edge.
  QLinearGradient wall(0, 0, 0, kH * 0.55);
  // The wall fills the top 55 % of the canvas and the margin above, with 18 blurred warm lights;
  // the table top fills the rest.
  wall.setColorAt(0, Rgb(0x3A2A20));
  wall.setColorAt(1, Rgb(0x6A4A32));
  p.fillRect(QRectF(-200, -200, kW + 400, kH * 0.55 + 200), wall);
  for (int i = 0; i < 18; ++i) {
    const QPointF at(r.Uni(-50, kW + 50), r.Uni(20, kH * 0.45));
    const double s = r.Uni(20, 70);
    QRadialGradient g(at, s);
    g.setColorAt(0, QColor(255, 210, 140, r.Int(60, 140)));
    g.setColorAt(1, QColor(255, 210, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, s, s);
  }
  // The table top, seen at a low angle.
  QLinearGradient top(0, kH * 0.55, 0, kH);
  top.setColorAt(0, Rgb(0x7A5232));
  top.setColorAt(1, Rgb(0xA8784A));
  p.fillRect(QRectF(-200, kH * 0.55, kW + 400, kH * 0.45 + 200), top);
  for (int i = 0; i < 40; ++i) {
    // Raising the draw to the power 1.6 crowds the lines toward the far edge: a draw of 0.5
    // becomes about 0.33 and puts the line at y ≈ 524 instead of 581.
    const double y = kH * 0.55 + std::pow(r.Uni(0, 1), 1.6) * kH * 0.45;
    p.setPen(QPen(QColor(60, 35, 20, r.Int(30, 80)), r.Uni(1, 3)));
    p.drawLine(QPointF(-200, y), QPointF(kW + 200, y + r.Uni(-3, 3)));
  }
}

// A glass standing at `base` (the middle of its foot), w wide at its rim.
void Glass(QPainter& p, Rng& r, QPointF base, double w, double h, const QColor& drink, double level, bool ice,
           bool bubbles, bool foam) {
  // The glass tapers from a foot 0.82 w wide to a rim w wide; e is the half height of the foot and
  // rim ellipses. The drink comes first and the body last as a faint fill and outline, so the
  // drink reads as seen through glass. For Cola (w = 300, h = 470, level 0.82) the foot is 246
  // wide, e = 36, and the surface lies 385.4 above the base.
  const double wb = w * 0.82, e = w * 0.12;  // the foot's width, the ellipses' half height
  SoftShadow(p, base + QPointF(w * 0.35, 6), w * 0.8, e * 1.6, 120);
  // Linear between half the foot width at t = 0 and half the rim width at t = 1; with w = 300, t =
  // 0.5 gives 123 + 13.5 = 136.5.
  auto side = [&](double t) { return wb / 2 + (w - wb) / 2 * t; };  // half width at height t (0 foot, 1 rim)
  QPainterPath body;
  body.moveTo(base + QPointF(-wb / 2, 0));
  body.lineTo(base + QPointF(-w / 2, -h));
  body.lineTo(base + QPointF(w / 2, -h));
  body.lineTo(base + QPointF(wb / 2, 0));
  body.arcTo(QRectF(base.x() - wb / 2, base.y() - e, wb, 2 * e), 0, -180);
  // The drink.
  const double top = -h * level;
  QPainterPath liquid;
  // The drink is inset 5 units from each wall and lifted 6 above the foot, so the glass's edge
  // stays visible round it.
  liquid.moveTo(base + QPointF(-wb / 2 + 5, -6));
  liquid.lineTo(base + QPointF(-side(level) + 5, top));
  liquid.lineTo(base + QPointF(side(level) - 5, top));
  liquid.lineTo(base + QPointF(wb / 2 - 5, -6));
  liquid.arcTo(QRectF(base.x() - wb / 2 + 5, base.y() - 6 - e, wb - 10, 2 * e), 0, -180);
  QLinearGradient lg(base.x() - w / 2, 0, base.x() + w / 2, 0);
  lg.setColorAt(0, Shade(drink, 0.7));
  lg.setColorAt(0.35, Shade(drink, 1.15));
  lg.setColorAt(1, Shade(drink, 0.6));
  p.setPen(Qt::NoPen);
  p.setBrush(lg);
  p.drawPath(liquid);
  p.setBrush(Shade(drink, 1.25));
  // The drink's lighter top surface, an ellipse at the fill height.
  p.drawEllipse(QPointF(base.x(), base.y() + top), side(level) - 5, e * 0.9);
  if (ice) {
    for (int i = 0; i < 4; ++i) {
      // Four cubes within a quarter width either side of the axis, from 10 above the surface to
      // 0.35 h below it.
      const QPointF at(base.x() + r.Uni(-w * 0.25, w * 0.25), base.y() + top + r.Uni(-10, h * 0.35));
      p.save();
      p.translate(at);
      p.rotate(r.Uni(0, 60));
      p.setPen(QPen(QColor(255, 255, 255, 150), 2));
      p.setBrush(QColor(240, 248, 255, 90));
      p.drawRoundedRect(QRectF(-w * 0.12, -w * 0.12, w * 0.24, w * 0.24), 8, 8);
      p.restore();
    }
  }
  if (bubbles) {
    for (int i = 0; i < 60; ++i) {
      // Each bubble gets a random height within the drink and stays 12 units inside the wall at
      // that height; the height range needs level above 0.05.
      const double t = r.Uni(0.03, level - 0.02);
      const QPointF at(base.x() + r.Uni(-side(t) + 12, side(t) - 12), base.y() - h * t);
      p.setPen(QPen(QColor(255, 255, 255, 150), 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(at, r.Uni(1.5, 4), r.Uni(1.5, 4));
    }
  }
  if (foam) {
    QPainterPath head;
    head.addRoundedRect(QRectF(base.x() - side(level) + 3, base.y() + top - h * 0.14, 2 * side(level) - 6, h * 0.16), 14,
                        14);
    Lit(p, head, Rgb(0xFBF6EA), 1.0, 0.85);
    // Reuses the brush Lit left, the head's diagonal gradient, to give the foam a flat top at its
    // upper edge.
    p.drawEllipse(QPointF(base.x(), base.y() + top - h * 0.14), side(level) - 3, e);
  }
  // The glass itself: its edges, its rim and two long reflections.
  p.setBrush(QColor(255, 255, 255, 28));
  p.setPen(QPen(QColor(255, 255, 255, 120), 2.5));
  p.drawPath(body);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(base.x(), base.y() - h), w / 2, e);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 70));
  // Two fixed highlight bars, a wider one left of the axis and a narrow one right of it.
  p.drawRect(QRectF(base.x() - w * 0.33, base.y() - h * 0.92, w * 0.06, h * 0.8));
  p.setBrush(QColor(255, 255, 255, 35));
  p.drawRect(QRectF(base.x() + w * 0.22, base.y() - h * 0.85, w * 0.03, h * 0.6));
}

// A bottle standing at base: glass colour, a cap and maybe a label.
void Bottle(QPainter& p, QPointF base, double w, double h, const QColor& glass, const QColor& cap, const QColor& label,
            bool clear) {
  // Straight sides rise to the shoulder at 0.6 h, then curve into a neck 0.3 w wide from 0.86 h to
  // the top, capped by a band 3 units wider each side. The label band between 0.25 h and 0.45 h
  // above the base is drawn only for a valid colour, so a default QColor leaves it off; `clear`
  // adds a white outline to the body.
  SoftShadow(p, base + QPointF(w * 0.4, 6), w * 0.9, w * 0.16, 120);
  QPainterPath b;
  const double neck = w * 0.3, shoulder = h * 0.6;
  b.moveTo(base + QPointF(-w / 2, 0));
  b.lineTo(base + QPointF(-w / 2, -shoulder));
  b.cubicTo(base + QPointF(-w / 2, -shoulder - h * 0.15), base + QPointF(-neck / 2, -h * 0.78),
            base + QPointF(-neck / 2, -h * 0.86));
  b.lineTo(base + QPointF(-neck / 2, -h));
  b.lineTo(base + QPointF(neck / 2, -h));
  b.lineTo(base + QPointF(neck / 2, -h * 0.86));
  b.cubicTo(base + QPointF(neck / 2, -h * 0.78), base + QPointF(w / 2, -shoulder - h * 0.15),
            base + QPointF(w / 2, -shoulder));
  b.lineTo(base + QPointF(w / 2, 0));
  b.closeSubpath();
  QLinearGradient g(base.x() - w / 2, 0, base.x() + w / 2, 0);
  g.setColorAt(0, Shade(glass, 0.55));
  g.setColorAt(0.3, Shade(glass, 1.2));
  g.setColorAt(0.7, glass);
  g.setColorAt(1, Shade(glass, 0.5));
  p.setPen(clear ? QPen(QColor(255, 255, 255, 140), 2) : Qt::NoPen);
  p.setBrush(g);
  p.drawPath(b);
  p.setPen(Qt::NoPen);
  p.setBrush(cap);
  p.drawRoundedRect(QRectF(base.x() - neck / 2 - 3, base.y() - h - h * 0.06, neck + 6, h * 0.07), 4, 4);
  if (label.isValid()) {
    QLinearGradient lg(base.x() - w / 2, 0, base.x() + w / 2, 0);
    lg.setColorAt(0, Shade(label, 0.7));
    lg.setColorAt(0.35, Shade(label, 1.1));
    lg.setColorAt(1, Shade(label, 0.65));
    p.setBrush(lg);
    p.drawRect(QRectF(base.x() - w / 2, base.y() - h * 0.45, w, h * 0.2));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRect(QRectF(base.x() - w * 0.3, base.y() - h * 0.38, w * 0.6, h * 0.05));
  }
  p.setBrush(QColor(255, 255, 255, 80));
  p.drawRect(QRectF(base.x() - w * 0.3, base.y() - shoulder * 0.95, w * 0.08, shoulder * 0.85));
}

void Cola(QPainter& p, Rng& r) {
  Backdrop(p, r);
  // The glass stands 90 % down the canvas, with ice and bubbles but no foam.
  Glass(p, r, QPointF(kW * 0.5, kH * 0.9), 300, 470, Rgb(0x3A1A0C), 0.82, true, true, false);
  // A straw and a slice of lemon on the rim.
  p.setPen(QPen(Rgb(0xD8282A), 14, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(kW * 0.56, kH * 0.35), QPointF(kW * 0.66, kH * 0.1));
  p.setPen(QPen(Rgb(0xF2D04A), 10));
  p.setBrush(Rgb(0xF8E27A));
  // drawChord takes sixteenths of a degree: the chord starts at 200° and spans 140°.
  p.drawChord(QRectF(kW * 0.33, kH * 0.2, 110, 110), 200 * 16, 140 * 16);
}

void Cider(QPainter& p, Rng& r) {
  Backdrop(p, r);
  // The drink's alpha of 90 lets most of the backdrop show through.
  Glass(p, r, QPointF(kW * 0.5, kH * 0.9), 300, 470, QColor(205, 235, 200, 90), 0.8, true, true, false);
  p.setPen(QPen(Rgb(0x6AA832), 10));
  p.setBrush(Rgb(0xB8E07A));
  p.drawChord(QRectF(kW * 0.58, kH * 0.2, 120, 120), 200 * 16, 140 * 16);
}

void Beer(QPainter& p, Rng& r) {
  Backdrop(p, r);
  // The handle of the mug.
  p.setPen(QPen(QColor(255, 255, 255, 110), 26, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(kW * 0.58, kH * 0.35, 190, 260), -80 * 16, 160 * 16);
  Glass(p, r, QPointF(kW * 0.48, kH * 0.9), 320, 480, Rgb(0xE0A020), 0.8, false, true, true);
  // Cold drops on the glass.
  for (int i = 0; i < 70; ++i) {
    // Drops land within 140 either side of the glass's axis and 20 to 360 above its foot.
    const QPointF at(kW * 0.48 + r.Uni(-140, 140), kH * 0.9 - r.Uni(20, 360));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, r.Int(50, 120)));
    p.drawEllipse(at, r.Uni(1.5, 4), r.Uni(2, 5));
  }
}

void Soju(QPainter& p, Rng& r) {
  Backdrop(p, r);
  // Bottle left of centre, a short glass at the right drawn second so it stands in front.
  Bottle(p, QPointF(kW * 0.42, kH * 0.92), 170, 600, QColor(70, 150, 80, 230), Rgb(0x2E7A3A), Rgb(0xE8F2E0), false);
  Glass(p, r, QPointF(kW * 0.65, kH * 0.94), 130, 150, QColor(235, 245, 240, 140), 0.7, false, false, false);
}

void Water(QPainter& p, Rng& r) {
  Backdrop(p, r);
  Bottle(p, QPointF(kW * 0.45, kH * 0.92), 190, 580, QColor(200, 225, 240, 150), Rgb(0x1E5AA8), Rgb(0x3A8AD8), true);
  Glass(p, r, QPointF(kW * 0.68, kH * 0.94), 170, 260, QColor(215, 235, 245, 120), 0.75, true, false, false);
}

}  // namespace

const std::vector<Kind>& AllKinds() {
  // Holds the twenty kinds once; KindForTitle's fallback indexes this list, so reordering it
  // changes which kind an unmatched title gets.
  static const std::vector<Kind> kinds = {
      Kind::KimchiStew, Kind::SoybeanStew,    Kind::SpicyPork,     Kind::Bibimbap,  Kind::BulgogiSet,
      Kind::ColdNoodles, Kind::RibSoup,       Kind::SoftTofuStew,  Kind::RolledOmelette, Kind::KimchiPancake,
      Kind::RiceCakes,  Kind::Rice,           Kind::Dumplings,     Kind::Cola,      Kind::Cider,
      Kind::Beer,       Kind::Soju,           Kind::RiceDrink,     Kind::Coffee,    Kind::Water,
  };
  return kinds;
}

Kind KindForTitle(const QString& title) {
  // The first word that the title holds decides.
  static const std::pair<const char16_t*, Kind> words[] = {
      {u"김치찌개", Kind::KimchiStew}, {u"된장", Kind::SoybeanStew},    {u"순두부", Kind::SoftTofuStew},
      {u"제육", Kind::SpicyPork},      {u"비빔밥", Kind::Bibimbap},    {u"불고기", Kind::BulgogiSet},
      {u"냉면", Kind::ColdNoodles},    {u"갈비탕", Kind::RibSoup},     {u"계란말이", Kind::RolledOmelette},
      {u"전", Kind::KimchiPancake},    {u"떡볶이", Kind::RiceCakes},   {u"밥", Kind::Rice},
      {u"만두", Kind::Dumplings},      {u"콜라", Kind::Cola},          {u"사이다", Kind::Cider},
      {u"맥주", Kind::Beer},           {u"소주", Kind::Soju},          {u"식혜", Kind::RiceDrink},
      {u"커피", Kind::Coffee},         {u"아메리카노", Kind::Coffee},  {u"물", Kind::Water},          {u"생수", Kind::Water},
      {u"찌개", Kind::KimchiStew},     {u"탕", Kind::RibSoup},
  };
  // Entries are tried in table order and any substring counts, so the earliest entry found
  // anywhere in the title wins, not the title's first word; a short entry that occurs inside
  // longer titles takes them unless a more specific entry comes before it.
  for (const auto& [word, kind] : words)
    if (title.contains(QString::fromUtf16(word))) return kind;
  const auto& all = AllKinds();
  // A title matching no entry is hashed with the fixed seed 7 and reduced modulo the list size, so
  // the same title maps to the same kind each time; an empty title goes this way too.
  return all[size_t(qHash(title, 7)) % all.size()];
}

// Renders onto the caller's image, which must already have a size and a format QPainter can paint
// on.
void Draw(QImage& image, Kind kind, uint32_t seed) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The 1000 x 750 canvas covering the image, centred.
  const double scale = std::max(image.width() / kW, image.height() / kH);
  p.translate(image.width() / 2.0, image.height() / 2.0);
  p.scale(scale, scale);
  // Read bottom up: the canvas centre moves to the origin, is scaled, then moves to the image
  // centre.
  p.translate(-kW / 2, -kH / 2);
  // One generator per picture: the same kind and seed redraw the same image as long as the order
  // of random calls is unchanged.
  Rng r(seed);
  using Painter = void (*)(QPainter&, Rng&);
  static const std::pair<Kind, Painter> painters[] = {
      {Kind::KimchiStew, KimchiStew},   {Kind::SoybeanStew, SoybeanStew},     {Kind::SpicyPork, SpicyPork},
      {Kind::Bibimbap, Bibimbap},       {Kind::BulgogiSet, BulgogiSet},       {Kind::ColdNoodles, ColdNoodles},
      {Kind::RibSoup, RibSoup},         {Kind::SoftTofuStew, SoftTofuStew},   {Kind::RolledOmelette, RolledOmelette},
      {Kind::KimchiPancake, KimchiPancake}, {Kind::RiceCakes, RiceCakes},     {Kind::Rice, Rice},
      {Kind::Dumplings, Dumplings},     {Kind::Cola, Cola},                   {Kind::Cider, Cider},
      {Kind::Beer, Beer},               {Kind::Soju, Soju},                   {Kind::RiceDrink, RiceDrink},
      {Kind::Coffee, Coffee},           {Kind::Water, Water},
  };
  // A kind missing from this table draws no dish; only the lighting pass is painted.
  for (const auto& [k, paint] : painters)
    if (k == kind) paint(p, r);
  LightAndVignette(p);
}

// Adds random luma and chroma noise in place, two stream values per pixel in row order, so the
// same seed gives the same noise for the same image size. amount is the largest luma change in
// 8-bit steps: with amount 8, k is 0.0625 and a raw −128 lowers all three channels by 8.
void AddSensorNoise(QImage& image, double amount, uint32_t seed) {
  // A cheap generator: the noise of every pixel from its own hash is too
  // slow at 48 megapixels; a linear congruential stream is not.
  uint32_t state = seed * 2654435761u + 1;
  // A 32-bit linear congruential step; unsigned overflow wraps modulo 2^32 as the recurrence
  // needs, and the top 8 bits give −128..127.
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return int(state >> 24) - 128;  // -128..127
  };
  const double k = amount / 128.0;
  // 64-bit images are read as four 16-bit channels per pixel with colour in the first three; noise
  // is scaled by 257, which maps the 8-bit range 0..255 onto 0..65535.
  const bool wide = image.depth() == 64;
  for (int y = 0; y < image.height(); ++y) {
    if (wide) {
      auto* line = reinterpret_cast<uint16_t*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const double luma = next() * k * 257, chroma = next() * k * 257 * 0.35;
        for (int c = 0; c < 3; ++c) {
          // Green moves against red and blue by the chroma value, so the colour shifts between
          // green and magenta as well as in brightness.
          const double v = line[4 * x + c] + luma + (c == 1 ? -chroma : chroma);
          line[4 * x + c] = uint16_t(std::clamp(v, 0.0, 65535.0));
        }
      }
    } else {
      // Other depths are read as 32-bit QRgb pixels; qRgb writes alpha 255, so any alpha is
      // dropped, and the int casts above truncate toward zero.
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int luma = int(next() * k), chroma = int(next() * k * 0.35);
        const QRgb v = line[x];
        line[x] = qRgb(std::clamp(qRed(v) + luma + chroma, 0, 255), std::clamp(qGreen(v) + luma - chroma, 0, 255),
                       std::clamp(qBlue(v) + luma + chroma, 0, 255));
      }
    }
  }
}

// Everything is sized from the height h: a disc of radius 0.4 h centred 0.55 h from the left, the
// bowl, two chopsticks and three steam curves, then the store name in a box from 1.05 h to 0.05 h
// short of the right edge. A width below 1.1 h leaves that box with no positive width.
QImage DrawLogo(const QString& storeName, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);  // the window's own white: the logo is fitted on it
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double h = size.height();
  // The emblem: a steaming bowl with chopsticks in an orange disc.
  const QPointF c(h * 0.55, h / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::colour::accent);
  p.drawEllipse(c, h * 0.4, h * 0.4);
  p.setBrush(Qt::white);
  QPainterPath bowl;
  bowl.moveTo(c + QPointF(-h * 0.24, -h * 0.02));
  bowl.lineTo(c + QPointF(h * 0.24, -h * 0.02));
  bowl.cubicTo(c + QPointF(h * 0.22, h * 0.2), c + QPointF(-h * 0.22, h * 0.2), c + QPointF(-h * 0.24, -h * 0.02));
  p.drawPath(bowl);
  p.setPen(QPen(Qt::white, h * 0.03, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(h * 0.05, -h * 0.06), c + QPointF(h * 0.26, -h * 0.3));
  p.drawLine(c + QPointF(h * 0.1, -h * 0.05), c + QPointF(h * 0.3, -h * 0.26));
  p.setBrush(Qt::NoBrush);
  // Three wisps at −0.08 h, 0 and 0.08 h from the centre, each an S-curve rising to 0.28 h above
  // it.
  for (int i = -1; i <= 1; ++i) {
    QPainterPath steam;
    steam.moveTo(c + QPointF(i * h * 0.08, -h * 0.07));
    steam.cubicTo(c + QPointF(i * h * 0.08 - h * 0.05, -h * 0.15), c + QPointF(i * h * 0.08 + h * 0.05, -h * 0.2),
                  c + QPointF(i * h * 0.08, -h * 0.28));
    p.setPen(QPen(QColor(255, 255, 255, 200), h * 0.022, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(steam);
  }
  skin::Text(p, QRectF(h * 1.05, 0, size.width() - h * 1.1, h), storeName, skin::Gothic(int(h * 0.34), true),
             skin::colour::ink, Qt::AlignLeft | Qt::AlignVCenter);
  return image;
}

}  // namespace dish
