/*
 * Draws every picture the default database needs, procedurally and reproducibly: the fifteen
 * scenes that drawScene dispatches, the album cover, the category button pictures, the bar images,
 * a scheme preview of the main window and the hand pointer, plus the encoders that turn images
 * into stored bytes. drawScene seeds one Rng from the seed and the scene and hands a Canvas
 * (painter, generator, size, scale) to a scene function. That function paints from back to front
 * through shared helpers, each taking its random values from the same generator in call order.
 * Reordering or adding a draw therefore changes everything drawn after it.
 */
#include "pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kweminit {

// Advances the state by a fixed increment, then scrambles the result with two
// xor-shift-and-multiply rounds and a final xor-shift. The output depends only on the state, so a
// given seed always yields the same sequence.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits and multiplies them by 2 to the power -53, the precision of a double. The
// result lies in [0, 1) and never reaches 1.
double Rng::real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Because real() stays below 1, the result lies in [lo, hi] inclusive. For integer(4, 7), real
// 0.99 gives 4 + int(3.96) = 7 and real 0.0 gives 4.
int Rng::integer(int lo, int hi) { return lo + int(real() * double(hi - lo + 1)); }

namespace {

constexpr double kPi = 3.14159265358979323846;

// Interpolates each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b, and
// t = 0.5 blends (0, 0, 0) with (200, 100, 50) to about (100, 50, 25).
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t),
                          float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// Slight random shift of a colour's hue and lightness.
QColor vary(Rng& rng, const QColor& c, int hue = 10, int light = 12) {
  int h, s, l, a;
  c.getHsl(&h, &s, &l, &a);
  // getHsl reports hue -1 for greys and whites; treating that as 0 keeps the modulo below in
  // range.
  if (h < 0) h = 0;
  // Adding 360 before the modulo keeps the hue non-negative: hue 5 shifted by -10 becomes (5 - 10
  // + 360) % 360 = 355.
  h = (h + rng.integer(-hue, hue) + 360) % 360;
  // Lightness is clamped rather than wrapped, so a light colour cannot flip to dark; saturation
  // and alpha are kept as they were.
  l = std::clamp(l + rng.integer(-light, light), 0, 255);
  return QColor::fromHsl(h, s, l, a);
}

// The drawing surface of one scene: size, scale and the generator.
struct Canvas {
  // Borrowed from the caller. The helpers set the pen and brush they need before each shape
  // instead of restoring earlier state.
  QPainter& p;
  // One generator is shared by all helpers of a picture, so the order of their calls decides which
  // random values each one receives.
  Rng& rng;
  // Picture width and height in pixels, kept as doubles so positions can be fractions of them.
  double w;
  double h;
  double s;  // scale relative to a 640-pixel-wide picture
};

// top and bottom are the two ends of the sky gradient. sun colours the sun's disc and glow and,
// over the sunset lake, its reflection.
struct Sky {
  QColor top;
  QColor bottom;
  QColor sun;
};

// Picks one of four fixed day skies with a single integer draw.
Sky daySky(Rng& rng) {
  static const std::array<Sky, 4> skies = {{
      {QColor(70, 130, 210), QColor(190, 225, 250), QColor(255, 250, 220)},
      {QColor(90, 150, 225), QColor(215, 235, 250), QColor(255, 245, 200)},
      {QColor(60, 115, 200), QColor(170, 210, 245), QColor(255, 255, 230)},
      {QColor(100, 165, 230), QColor(230, 240, 245), QColor(255, 240, 190)},
  }};
  return skies[size_t(rng.integer(0, int(skies.size()) - 1))];
}

// Picks one of three evening skies the same way. Scenes that choose between day and evening spend
// a real() draw before this one.
Sky eveningSky(Rng& rng) {
  static const std::array<Sky, 3> skies = {{
      {QColor(60, 70, 150), QColor(250, 170, 90), QColor(255, 220, 120)},
      {QColor(90, 60, 140), QColor(250, 140, 100), QColor(255, 200, 110)},
      {QColor(40, 80, 160), QColor(255, 190, 120), QColor(255, 235, 150)},
  }};
  return skies[size_t(rng.integer(0, int(skies.size()) - 1))];
}

// A vertical gradient running from y = 0 at the top to y = horizon.
void fillSky(Canvas& c, const Sky& sky, double horizon) {
  QLinearGradient g(0, 0, 0, horizon);
  g.setColorAt(0, sky.top);
  g.setColorAt(1, sky.bottom);
  // The whole picture: below the horizon the gradient's last colour goes on,
  // so no gap shows under hills that dip below it.
  c.p.fillRect(QRectF(0, 0, c.w, c.h), g);
}

// Paints a glow 3.5 times the radius, fading from alpha 160 at the centre to 60 at 30% out and to
// 0 at the edge, then the solid disc over it. The night sky uses it for the moon.
void drawSun(Canvas& c, QPointF centre, double radius, const QColor& colour) {
  QRadialGradient glow(centre, radius * 3.5);
  glow.setColorAt(0, withAlpha(colour, 160));
  glow.setColorAt(0.3, withAlpha(colour, 60));
  glow.setColorAt(1, withAlpha(colour, 0));
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(glow);
  c.p.drawEllipse(centre, radius * 3.5, radius * 3.5);
  c.p.setBrush(colour);
  c.p.drawEllipse(centre, radius, radius);
}

// Builds a cloud from four to seven overlapping puffs around `at`, each an ellipse 1.3 times wider
// than tall that fades to transparent at its edge. With the default alpha of 210 the middle stop
// is 210 * 3 / 4 = 157; the sunset lake passes 120 for thinner clouds.
void drawCloud(Canvas& c, QPointF at, double size, int alpha = 210) {
  c.p.setPen(Qt::NoPen);
  const int puffs = c.rng.integer(4, 7);
  for (int i = 0; i < puffs; ++i) {
    const double dx = c.rng.range(-1.4, 1.4) * size;
    const double dy = c.rng.range(-0.35, 0.2) * size;
    const double r = c.rng.range(0.45, 0.8) * size;
    QRadialGradient g(at + QPointF(dx, dy), r);
    g.setColorAt(0, QColor(255, 255, 255, alpha));
    g.setColorAt(0.7, QColor(250, 250, 255, alpha * 3 / 4));
    g.setColorAt(1, QColor(245, 245, 255, 0));
    c.p.setBrush(g);
    c.p.drawEllipse(at + QPointF(dx, dy), r * 1.3, r);
  }
}

// Places `count` clouds with positions and sizes taken from the generator, scaling each size by s;
// each drawCloud then draws further values of its own.
void drawClouds(Canvas& c, double top, double bottom, int count) {
  for (int i = 0; i < count; ++i)
    drawCloud(c, QPointF(c.rng.range(0, c.w), c.rng.range(top, bottom)), c.rng.range(18, 40) * c.s);
}

// A smooth ridge line: baseline minus a sum of sines with random phases.
QPainterPath ridge(Canvas& c, double base, double amplitude, double waviness, double bottom) {
  // Three sine components from low to high frequency, each scaled by waviness and given a random
  // phase. t makes one full turn across the picture width, so a frequency of 1 gives one broad
  // swell across the picture.
  const double f1 = c.rng.range(0.8, 1.6) * waviness, f2 = c.rng.range(2.0, 3.5) * waviness,
               f3 = c.rng.range(5.0, 8.0) * waviness;
  const double p1 = c.rng.range(0, 2 * kPi), p2 = c.rng.range(0, 2 * kPi), p3 = c.rng.range(0, 2 * kPi);
  QPainterPath path;
  // The outline starts at the bottom-left and closes at the bottom-right, so filling it covers
  // everything between the ridge line and `bottom`.
  path.moveTo(0, bottom);
  // Samples every 4 pixels but never fewer than 24 times: a 640-wide picture gets 160 segments, a
  // 45-wide thumbnail 24.
  const int steps = std::max(24, int(c.w / 4));
  for (int i = 0; i <= steps; ++i) {
    const double x = c.w * i / steps;
    const double t = x / c.w * 2 * kPi;
    // The weights 0.55 + 0.3 + 0.15 add up to 1, so the line stays within base ± amplitude; a
    // smaller y is higher on the picture.
    const double y = base - amplitude * (0.55 * std::sin(f1 * t + p1) + 0.3 * std::sin(f2 * t + p2) +
                                         0.15 * std::sin(f3 * t + p3));
    path.lineTo(x, y);
  }
  path.lineTo(c.w, bottom);
  path.closeSubpath();
  return path;
}

// The gradient spans the path's bounding box, so `top` lands on the highest point of the shape and
// `bottom` on its lowest, wherever they are.
void fillRidge(Canvas& c, const QPainterPath& path, const QColor& top, const QColor& bottom) {
  const QRectF r = path.boundingRect();
  QLinearGradient g(0, r.top(), 0, r.bottom());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(g);
  c.p.drawPath(path);
}

// Jagged mountain peaks with snow above the snow line.
void drawPeaks(Canvas& c, double base, double height, const QColor& rock, double snowLine) {
  // Starts slightly left of the picture and walks right. Each stretch adds a peak part of the way
  // across and a saddle at its end, until x passes the right edge. The outline then closes past
  // the right edge down to the bottom of the picture, so the rock also fills the area below the
  // base.
  QPainterPath path;
  path.moveTo(0, base);
  double x = -c.rng.range(0, 60) * c.s;
  path.lineTo(x, base);
  while (x < c.w) {
    const double width = c.rng.range(120, 220) * c.s;
    const double peak = base - height * c.rng.range(0.55, 1.0);
    path.lineTo(x + width * c.rng.range(0.35, 0.6), peak);
    x += width;
    path.lineTo(x, base - height * c.rng.range(0.15, 0.4));
  }
  path.lineTo(c.w + 10, base);
  path.lineTo(c.w + 10, c.h);
  path.lineTo(0, c.h);
  path.closeSubpath();
  fillRidge(c, path, rock.lighter(115), rock.darker(130));
  // Clipping to the mountain outline keeps the snow gradient on the rock; restore() removes the
  // clip again for later drawing.
  c.p.save();
  c.p.setClipPath(path);
  // The snow starts at the highest possible peak, base - height, and is fully transparent by
  // snowLine, so only the upper parts of tall peaks turn white. The rectangle begins 2 pixels
  // higher to cover antialiased tips.
  QLinearGradient snow(0, base - height, 0, snowLine);
  snow.setColorAt(0, QColor(255, 255, 255, 240));
  snow.setColorAt(0.8, QColor(235, 240, 250, 220));
  snow.setColorAt(1, QColor(235, 240, 250, 0));
  c.p.fillRect(QRectF(0, base - height - 2, c.w, snowLine - (base - height) + 2), snow);
  // Shaded flanks: darker bands on the right of each slope.
  c.p.restore();
}

// Fills from `top` to the bottom edge, with `far` at the waterline and `near` at the bottom, then
// adds short white strokes as ripples.
void drawWater(Canvas& c, double top, const QColor& near, const QColor& far) {
  QLinearGradient g(0, top, 0, c.h);
  g.setColorAt(0, far);
  g.setColorAt(1, near);
  c.p.fillRect(QRectF(0, top, c.w, c.h - top), g);
  c.p.setPen(QPen(QColor(255, 255, 255, 60), std::max(1.0, 1.2 * c.s)));
  // Gives 40 ripples at scale 1; small pictures keep at least 40 * 0.3 = 12, so a thumbnail still
  // shows some.
  const int ripples = int(40 * std::max(0.3, c.s));
  for (int i = 0; i < ripples; ++i) {
    const double y = c.rng.range(top + 4 * c.s, c.h);
    const double x = c.rng.range(0, c.w);
    // Ripples lengthen with depth: the factor is 0.5 at the waterline and 1.5 at the bottom edge.
    const double len = c.rng.range(10, 40) * c.s * (0.5 + (y - top) / (c.h - top));
    c.p.drawLine(QPointF(x, y), QPointF(x + len, y));
  }
}

// Stacks thin rounded bars every 5 * s pixels below `top`, centred on x with a random sideways
// jitter. Bars widen with depth by the factor 0.6 + t and fade from alpha 170 at the waterline to
// 170 * 0.4 = 68 at the bottom.
void drawReflection(Canvas& c, double x, double top, double width, const QColor& colour) {
  c.p.setPen(Qt::NoPen);
  for (double y = top + 2 * c.s; y < c.h; y += 5 * c.s) {
    const double t = (y - top) / (c.h - top);
    const double wobble = c.rng.range(0.4, 1.0);
    const double len = width * (0.6 + t) * wobble;
    c.p.setBrush(withAlpha(colour, int(170 * (1 - 0.6 * t))));
    c.p.drawRoundedRect(QRectF(x - len / 2 + c.rng.range(-3, 3) * c.s, y, len, 2.2 * c.s), 1, 1);
  }
}

// Draws a trunk 0.9 * size tall under four overlapping leaf discs. Each disc's gradient centre
// sits up and to the left, so the light seems to come from there.
void drawRoundTree(Canvas& c, double x, double ground, double size, const QColor& leaves) {
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(110, 75, 45));
  c.p.drawRect(QRectF(x - size * 0.08, ground - size * 0.9, size * 0.16, size * 0.9));
  for (int i = 0; i < 4; ++i) {
    const QPointF centre(x + c.rng.range(-0.35, 0.35) * size, ground - size * c.rng.range(0.95, 1.4));
    const double r = size * c.rng.range(0.35, 0.5);
    QRadialGradient g(centre - QPointF(r * 0.3, r * 0.3), r * 1.2);
    g.setColorAt(0, leaves.lighter(125));
    g.setColorAt(1, leaves.darker(120));
    c.p.setBrush(g);
    c.p.drawEllipse(centre, r, r);
  }
}

// Draws three triangles, top tier first, each lower one wider (half widths 0.22, 0.32 and 0.42 of
// size) so it overlaps the one above. Tier 0 spans ground - size to ground - 0.4 * size, tier 1
// ground - 0.78 * size to ground - 0.2 * size, and tier 2 ground - 0.56 * size down to the ground.
void drawPine(Canvas& c, double x, double ground, double size, const QColor& colour) {
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(90, 60, 40));
  c.p.drawRect(QRectF(x - size * 0.05, ground - size * 0.25, size * 0.1, size * 0.25));
  for (int i = 0; i < 3; ++i) {
    const double top = ground - size * (1.0 - 0.22 * i);
    const double bottom = ground - size * (0.2 + 0.2 * (2 - i)) + size * 0.2;
    const double half = size * (0.22 + 0.1 * i);
    QPolygonF tri;
    tri << QPointF(x, top) << QPointF(x - half, bottom) << QPointF(x + half, bottom);
    // Tiers 0 and 2 use the darker shade, tier 1 the plain colour.
    c.p.setBrush(i % 2 ? colour : colour.darker(110));
    c.p.drawPolygon(tri);
  }
}

// Draws each petal as an ellipse 0.55 * radius out from the centre, in a frame turned to the
// petal's angle; save and restore around each petal keep the rotations from adding up. `turn` is
// in radians and is converted to degrees for rotate(). The heart is painted last, over the petal
// roots.
void drawFlower(Canvas& c, QPointF centre, double radius, int petals, const QColor& petal,
                const QColor& heart, double turn) {
  c.p.setPen(Qt::NoPen);
  for (int i = 0; i < petals; ++i) {
    const double a = turn + 2 * kPi * i / petals;
    c.p.save();
    c.p.translate(centre);
    c.p.rotate(a * 180 / kPi);
    QRadialGradient g(QPointF(radius * 0.55, 0), radius * 0.6);
    g.setColorAt(0, petal.lighter(120));
    g.setColorAt(1, petal.darker(110));
    c.p.setBrush(g);
    c.p.drawEllipse(QPointF(radius * 0.55, 0), radius * 0.55, radius * 0.25);
    c.p.restore();
  }
  QRadialGradient g(centre, radius * 0.3);
  g.setColorAt(0, heart.lighter(130));
  g.setColorAt(1, heart.darker(120));
  c.p.setBrush(g);
  c.p.drawEllipse(centre, radius * 0.28, radius * 0.28);
}

// Draws the stem first, a quadratic curve from the ground to the head bent sideways by a random
// control point. One leaf follows near the stem's middle, then the flower, whose head covers the
// stem's end.
void drawStemmedFlower(Canvas& c, QPointF head, double ground, double radius, const QColor& petal) {
  c.p.setPen(QPen(QColor(60, 140, 60), std::max(1.0, radius * 0.12)));
  QPainterPath stem;
  stem.moveTo(head.x(), ground);
  stem.quadTo(head.x() + c.rng.range(-1, 1) * radius, (head.y() + ground) / 2, head.x(), head.y());
  c.p.setBrush(Qt::NoBrush);
  c.p.drawPath(stem);
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(70, 160, 70));
  c.p.save();
  c.p.translate(head.x(), (head.y() + ground) / 2 + radius);
  c.p.rotate(c.rng.range(-40, -20));
  c.p.drawEllipse(QPointF(radius * 0.5, 0), radius * 0.6, radius * 0.2);
  c.p.restore();
  drawFlower(c, head, radius, c.rng.integer(5, 8), petal, QColor(250, 200, 60), c.rng.range(0, kPi));
}

// Seven petal colours shared by flowers, balloons, kites and sails; petalColour() picks one with a
// single integer draw.
const std::array<QColor, 7> kPetals = {QColor(235, 70, 90),  QColor(250, 200, 60), QColor(240, 130, 190),
                                       QColor(150, 110, 220), QColor(255, 255, 255), QColor(250, 140, 60),
                                       QColor(220, 60, 150)};

QColor petalColour(Rng& rng) { return kPetals[size_t(rng.integer(0, int(kPetals.size()) - 1))]; }

// Proportions are fractions of `height`, measured up from `ground`: the legs reach 0.42, the body
// spans 0.38 to 0.76 and the head sits above 0.76. With armUp the right hand ends at (x + 0.25 *
// height, ground - 0.98 * height), the point sceneKite ties its string to.
void drawPerson(Canvas& c, double x, double ground, double height, const QColor& clothes, bool armUp) {
  const double head = height * 0.13;
  c.p.setPen(Qt::NoPen);
  // Legs.
  c.p.setPen(QPen(QColor(60, 60, 80), height * 0.07, Qt::SolidLine, Qt::RoundCap));
  c.p.drawLine(QPointF(x - height * 0.04, ground - height * 0.42), QPointF(x - height * 0.08, ground));
  c.p.drawLine(QPointF(x + height * 0.04, ground - height * 0.42), QPointF(x + height * 0.09, ground));
  // Arms.
  c.p.setPen(QPen(clothes.darker(115), height * 0.055, Qt::SolidLine, Qt::RoundCap));
  c.p.drawLine(QPointF(x - height * 0.1, ground - height * 0.72), QPointF(x - height * 0.18, ground - height * 0.45));
  if (armUp)
    c.p.drawLine(QPointF(x + height * 0.1, ground - height * 0.72), QPointF(x + height * 0.25, ground - height * 0.98));
  else
    c.p.drawLine(QPointF(x + height * 0.1, ground - height * 0.72), QPointF(x + height * 0.18, ground - height * 0.45));
  // Body.
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(clothes);
  QPainterPath body;
  body.moveTo(x - height * 0.11, ground - height * 0.76);
  body.lineTo(x + height * 0.11, ground - height * 0.76);
  body.lineTo(x + height * 0.14, ground - height * 0.38);
  body.lineTo(x - height * 0.14, ground - height * 0.38);
  body.closeSubpath();
  c.p.drawPath(body);
  // Head.
  c.p.setBrush(QColor(240, 200, 165));
  c.p.drawEllipse(QPointF(x, ground - height * 0.76 - head * 0.95), head * 0.8, head * 0.9);
  c.p.setBrush(QColor(60, 40, 30));
  // Qt measures chord angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
  // ellipse: hair over the top of the head.
  c.p.drawChord(QRectF(x - head * 0.85, ground - height * 0.76 - head * 1.95, head * 1.7, head * 1.5), 0,
                180 * 16);
}

// Draws the legs first, then seven fleece puffs that cover their tops, then the head and an ear on
// the side set by facingRight (dir is +1 or -1).
void drawSheep(Canvas& c, double x, double ground, double size, bool facingRight) {
  const double dir = facingRight ? 1 : -1;
  c.p.setPen(QPen(QColor(50, 45, 45), size * 0.08, Qt::SolidLine, Qt::RoundCap));
  for (double lx : {-0.3, -0.12, 0.15, 0.32})
    c.p.drawLine(QPointF(x + lx * size, ground - size * 0.3), QPointF(x + lx * size, ground));
  c.p.setPen(Qt::NoPen);
  for (int i = 0; i < 7; ++i) {
    const QPointF at(x + c.rng.range(-0.38, 0.38) * size, ground - size * c.rng.range(0.42, 0.62));
    const double r = size * c.rng.range(0.18, 0.24);
    QRadialGradient g(at - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, QColor(255, 255, 252));
    g.setColorAt(1, QColor(215, 212, 205));
    c.p.setBrush(g);
    c.p.drawEllipse(at, r, r);
  }
  c.p.setBrush(QColor(55, 50, 50));
  c.p.drawEllipse(QPointF(x + dir * size * 0.5, ground - size * 0.6), size * 0.16, size * 0.11);
  c.p.drawEllipse(QPointF(x + dir * size * 0.4, ground - size * 0.68), size * 0.07, size * 0.04);
}

// Two quadratic curves meet at `at`, each bowed by a control point 0.55 * span above it, and the
// wing tips end 0.2 * span above. The stroked result is the V of a distant bird, with a pen at
// least 1 pixel wide.
void drawBird(Canvas& c, QPointF at, double span, const QColor& colour) {
  QPainterPath path;
  path.moveTo(at.x() - span, at.y() - span * 0.2);
  path.quadTo(at.x() - span * 0.5, at.y() - span * 0.55, at.x(), at.y());
  path.quadTo(at.x() + span * 0.5, at.y() - span * 0.55, at.x() + span, at.y() - span * 0.2);
  c.p.setPen(QPen(colour, std::max(1.0, span * 0.16), Qt::SolidLine, Qt::RoundCap));
  c.p.setBrush(Qt::NoBrush);
  c.p.drawPath(path);
}

// The envelope is three cubic curves that run from a point 1.35 * radius below the centre around
// and back to that point. The stripe gradient has seven stops alternating a and b, so the colours
// blend across six bands; a second fill lays a light-to-dark shine over them. Ropes run from 1.2 *
// radius down to the basket top at 1.65 * radius.
void drawBalloon(Canvas& c, QPointF centre, double radius, const QColor& a, const QColor& b) {
  c.p.setPen(Qt::NoPen);
  QPainterPath envelope;
  envelope.moveTo(centre.x(), centre.y() + radius * 1.35);
  envelope.cubicTo(centre.x() - radius * 0.5, centre.y() + radius * 0.9, centre.x() - radius * 1.1,
                   centre.y() + radius * 0.3, centre.x() - radius, centre.y() - radius * 0.1);
  envelope.cubicTo(centre.x() - radius, centre.y() - radius * 1.3, centre.x() + radius, centre.y() - radius * 1.3,
                   centre.x() + radius, centre.y() - radius * 0.1);
  envelope.cubicTo(centre.x() + radius * 1.1, centre.y() + radius * 0.3, centre.x() + radius * 0.5,
                   centre.y() + radius * 0.9, centre.x(), centre.y() + radius * 1.35);
  QLinearGradient stripes(centre.x() - radius, 0, centre.x() + radius, 0);
  for (int i = 0; i <= 6; ++i) stripes.setColorAt(i / 6.0, i % 2 ? b : a);
  c.p.setBrush(stripes);
  c.p.drawPath(envelope);
  QRadialGradient shine(centre - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
  shine.setColorAt(0, QColor(255, 255, 255, 90));
  shine.setColorAt(1, QColor(0, 0, 0, 50));
  c.p.setBrush(shine);
  c.p.drawPath(envelope);
  c.p.setPen(QPen(QColor(90, 70, 50), std::max(1.0, radius * 0.04)));
  const double basketTop = centre.y() + radius * 1.65;
  c.p.drawLine(QPointF(centre.x() - radius * 0.25, centre.y() + radius * 1.2),
               QPointF(centre.x() - radius * 0.15, basketTop));
  c.p.drawLine(QPointF(centre.x() + radius * 0.25, centre.y() + radius * 1.2),
               QPointF(centre.x() + radius * 0.15, basketTop));
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(140, 95, 55));
  c.p.drawRect(QRectF(centre.x() - radius * 0.18, basketTop, radius * 0.36, radius * 0.25));
}

// Draws a hull trapezoid on the waterline, a mast up to 1.05 * size, the main sail to the right of
// the mast, a darker jib to its left, and a faint bar in the sail colour below the hull as a
// reflection.
void drawBoat(Canvas& c, double x, double waterline, double size, const QColor& sail) {
  c.p.setPen(Qt::NoPen);
  QPolygonF hull;
  hull << QPointF(x - size * 0.55, waterline - size * 0.12) << QPointF(x + size * 0.55, waterline - size * 0.12)
       << QPointF(x + size * 0.4, waterline + size * 0.02) << QPointF(x - size * 0.42, waterline + size * 0.02);
  c.p.setBrush(QColor(120, 60, 40));
  c.p.drawPolygon(hull);
  c.p.setPen(QPen(QColor(80, 60, 40), std::max(1.0, size * 0.025)));
  c.p.drawLine(QPointF(x, waterline - size * 0.12), QPointF(x, waterline - size * 1.05));
  c.p.setPen(Qt::NoPen);
  QPolygonF main;
  main << QPointF(x + size * 0.03, waterline - size * 1.0) << QPointF(x + size * 0.45, waterline - size * 0.2)
       << QPointF(x + size * 0.03, waterline - size * 0.2);
  c.p.setBrush(sail);
  c.p.drawPolygon(main);
  QPolygonF jib;
  jib << QPointF(x - size * 0.03, waterline - size * 0.9) << QPointF(x - size * 0.03, waterline - size * 0.2)
      << QPointF(x - size * 0.4, waterline - size * 0.2);
  c.p.setBrush(sail.darker(112));
  c.p.drawPolygon(jib);
  // Reflection.
  c.p.setBrush(withAlpha(sail, 60));
  c.p.drawRect(QRectF(x - size * 0.35, waterline + size * 0.05, size * 0.7, size * 0.05));
}

// The wall is `size` wide and 0.6 * size tall; the roof overhangs to 0.62 * size on each side and
// peaks 1.05 * size up. A door, two lit windows and a chimney in a darker roof shade follow.
void drawHouse(Canvas& c, double x, double ground, double size, const QColor& wall, const QColor& roof) {
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(wall);
  c.p.drawRect(QRectF(x - size * 0.5, ground - size * 0.6, size, size * 0.6));
  QPolygonF top;
  top << QPointF(x - size * 0.62, ground - size * 0.58) << QPointF(x, ground - size * 1.05)
      << QPointF(x + size * 0.62, ground - size * 0.58);
  c.p.setBrush(roof);
  c.p.drawPolygon(top);
  c.p.setBrush(QColor(120, 80, 50));
  c.p.drawRect(QRectF(x - size * 0.08, ground - size * 0.3, size * 0.16, size * 0.3));
  c.p.setBrush(QColor(255, 240, 170));
  c.p.drawRect(QRectF(x - size * 0.38, ground - size * 0.45, size * 0.18, size * 0.15));
  c.p.drawRect(QRectF(x + size * 0.2, ground - size * 0.45, size * 0.18, size * 0.15));
  c.p.setBrush(roof.darker(130));
  c.p.drawRect(QRectF(x + size * 0.25, ground - size * 1.0, size * 0.1, size * 0.25));
}

void drawBuilding(Canvas& c, QRectF r, const QColor& colour, bool lit) {
  QLinearGradient g(r.left(), 0, r.right(), 0);
  g.setColorAt(0, colour.lighter(110));
  g.setColorAt(1, colour.darker(115));
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(g);
  c.p.drawRect(r);
  // Window cells are 14 * s wide but at least 3 pixels, so tiny pictures do not loop over
  // sub-pixel windows.
  const double cell = std::max(3.0, 14 * c.s);
  const double win = cell * 0.5;
  for (double y = r.top() + cell * 0.6; y + win < r.bottom() - cell * 0.3; y += cell) {
    for (double x = r.left() + cell * 0.45; x + win < r.right() - cell * 0.2; x += cell * 0.85) {
      // Because && stops early, buildings that are not lit take no values from the generator,
      // which changes what every later draw receives.
      const bool on = lit && c.rng.real() < 0.55;
      c.p.setBrush(on ? QColor(255, 225, 130) : withAlpha(colour.darker(160), 200));
      c.p.drawRect(QRectF(x, y, win * 0.8, win));
    }
  }
}

// ---- Scenes ----------------------------------------------------------------------

void sceneMountains(Canvas& c) {
  // Paints from back to front: sky, clouds, peaks up to 0.42 * h above the horizon with snow
  // fading out 0.22 * h above it, a green ridge, the lake from 0.08 * h below the horizon, and
  // pines on the shore.
  const double horizon = c.h * 0.62;
  fillSky(c, daySky(c.rng), horizon);
  drawClouds(c, c.h * 0.08, c.h * 0.3, 3);
  drawPeaks(c, horizon, c.h * 0.42, vary(c.rng, QColor(110, 120, 150)), horizon - c.h * 0.22);
  fillRidge(c, ridge(c, horizon + c.h * 0.02, c.h * 0.06, 1.0, c.h), QColor(70, 120, 90), QColor(50, 90, 70));
  drawWater(c, horizon + c.h * 0.08, QColor(40, 90, 140), QColor(120, 170, 210));
  for (int i = 0; i < 9; ++i)
    drawPine(c, c.rng.range(0, c.w), horizon + c.h * c.rng.range(0.05, 0.09), c.rng.range(30, 60) * c.s,
             QColor(40, 95, 60));
}

void sceneSunsetLake(Canvas& c) {
  const Sky sky = eveningSky(c.rng);
  const double horizon = c.h * 0.58;
  fillSky(c, sky, horizon);
  const double sunX = c.w * c.rng.range(0.3, 0.7);
  drawSun(c, QPointF(sunX, horizon - c.h * 0.08), 30 * c.s, sky.sun);
  for (int i = 0; i < 3; ++i)
    drawCloud(c, QPointF(c.rng.range(0, c.w), c.rng.range(c.h * 0.1, c.h * 0.3)), c.rng.range(20, 34) * c.s, 120);
  // The ridge ends 2 pixels below the horizon, so it fills only a strip that the water then meets.
  fillRidge(c, ridge(c, horizon - c.h * 0.04, c.h * 0.05, 0.8, horizon + 2), mix(sky.top, QColor(40, 30, 60), 0.5),
            mix(sky.top, QColor(40, 30, 60), 0.6));
  drawWater(c, horizon, mix(sky.top, QColor(20, 30, 60), 0.5), mix(sky.bottom, sky.top, 0.4));
  // The reflection uses the same sunX as the sun, so it lines up beneath it.
  drawReflection(c, sunX, horizon, 60 * c.s, sky.sun);
  drawBoat(c, c.w * c.rng.range(0.15, 0.3), horizon + c.h * 0.2, 50 * c.s, QColor(40, 30, 50));
}

void sceneFlowerMeadow(Canvas& c) {
  const double horizon = c.h * 0.45;
  // The sky gradient ends 0.1 * h below the horizon, so the dips between the hills show sky
  // colour.
  fillSky(c, daySky(c.rng), horizon + c.h * 0.1);
  drawSun(c, QPointF(c.w * c.rng.range(0.6, 0.9), c.h * 0.12), 22 * c.s, QColor(255, 250, 220));
  drawClouds(c, c.h * 0.08, c.h * 0.28, 3);
  fillRidge(c, ridge(c, horizon, c.h * 0.07, 1.0, c.h), QColor(120, 170, 110), QColor(90, 150, 90));
  fillRidge(c, ridge(c, horizon + c.h * 0.12, c.h * 0.06, 0.7, c.h), QColor(110, 185, 80), QColor(70, 150, 60));
  const QColor main = petalColour(c.rng);
  // Draws 140 flowers at scale 1; thumbnails keep at least 140 * 0.25 = 35.
  const int flowers = int(140 * std::max(0.25, c.s));
  std::vector<std::pair<double, QPointF>> heads;
  for (int i = 0; i < flowers; ++i) {
    const double y = c.rng.range(horizon + c.h * 0.2, c.h * 1.02);
    heads.push_back({y, QPointF(c.rng.range(0, c.w), y)});
  }
  // Sorting by y paints distant flowers first, so nearer, larger ones overlap them; the colour and
  // petal draws then follow this sorted order.
  std::sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [y, at] : heads) {
    const double depth = (y - horizon) / (c.h - horizon);
    // The radius grows with the square of depth: 3 * s at the horizon, (3 + 16 * 0.25) * s = 7 * s
    // halfway down, and 19 * s at the bottom.
    const double r = (3 + 16 * depth * depth) * c.s;
    // Six in ten flowers vary the meadow's main colour; the rest take any petal colour.
    const QColor petal = c.rng.real() < 0.6 ? vary(c.rng, main, 6, 10) : petalColour(c.rng);
    drawFlower(c, at, r, c.rng.integer(5, 7), petal, QColor(250, 210, 70), c.rng.range(0, kPi));
  }
}

void sceneCity(Canvas& c) {
  const Sky sky = eveningSky(c.rng);
  const double ground = c.h * 0.8;
  fillSky(c, sky, ground);
  drawSun(c, QPointF(c.w * c.rng.range(0.2, 0.8), ground - c.h * 0.3), 26 * c.s, sky.sun);
  // Far row, then near row.
  for (int row = 0; row < 2; ++row) {
    // Each row starts just left of the picture and adds buildings until x passes the right edge.
    double x = -c.rng.range(0, 30) * c.s;
    while (x < c.w) {
      const double width = c.rng.range(40, 90) * c.s;
      // Far buildings are drawn taller than near ones, so the far row shows above the near one.
      const double height = c.h * (row == 0 ? c.rng.range(0.35, 0.6) : c.rng.range(0.2, 0.42));
      const QColor colour = row == 0 ? mix(sky.top, QColor(60, 60, 90), 0.5) : vary(c.rng, QColor(70, 75, 100));
      // One extra pixel of height closes the gap to the water that starts at `ground`.
      drawBuilding(c, QRectF(x, ground - height, width, height + 1), colour, true);
      // About three in ten far buildings get an antenna 25 * s tall.
      if (row == 0 && c.rng.real() < 0.3) {
        c.p.setPen(QPen(colour, std::max(1.0, 2 * c.s)));
        c.p.drawLine(QPointF(x + width / 2, ground - height), QPointF(x + width / 2, ground - height - 25 * c.s));
      }
      x += width + c.rng.range(2, 14) * c.s;
    }
  }
  drawWater(c, ground, QColor(30, 40, 70), mix(sky.bottom, QColor(40, 50, 90), 0.5));
}

void sceneBeach(Canvas& c) {
  const double horizon = c.h * 0.5;
  fillSky(c, daySky(c.rng), horizon);
  drawClouds(c, c.h * 0.08, c.h * 0.3, 4);
  // The water is drawn from the horizon down; the sand ridge then covers its lower part, and the
  // foam line below traces the water's edge just above the sand.
  drawWater(c, horizon, QColor(40, 150, 170), QColor(60, 120, 180));
  QPainterPath sand = ridge(c, c.h * 0.72, c.h * 0.03, 0.6, c.h);
  fillRidge(c, sand, QColor(240, 220, 170), QColor(220, 195, 140));
  c.p.setPen(QPen(QColor(255, 255, 255, 180), 3 * c.s));
  c.p.setBrush(Qt::NoBrush);
  QPainterPath foam = ridge(c, c.h * 0.7, c.h * 0.02, 0.9, c.h);
  c.p.drawPath(foam);
  const std::array<QColor, 4> clothes = {QColor(220, 70, 70), QColor(60, 110, 200), QColor(250, 190, 60),
                                         QColor(80, 170, 110)};
  // Places two or three people along the beach. Only the first raises an arm, and the clothes
  // index wraps around the four colours by the modulo.
  const int people = c.rng.integer(2, 3);
  double x = c.w * c.rng.range(0.25, 0.4);
  for (int i = 0; i < people; ++i) {
    drawPerson(c, x, c.h * c.rng.range(0.86, 0.92), c.h * c.rng.range(0.28, 0.36),
               clothes[size_t(i + c.rng.integer(0, 3)) % clothes.size()], i == 0);
    x += c.w * c.rng.range(0.1, 0.16);
  }
  drawBird(c, QPointF(c.w * 0.75, c.h * 0.2), 10 * c.s, QColor(60, 60, 70));
}

void scenePasture(Canvas& c) {
  const double horizon = c.h * 0.45;
  fillSky(c, daySky(c.rng), horizon + c.h * 0.1);
  drawClouds(c, c.h * 0.06, c.h * 0.3, 4);
  fillRidge(c, ridge(c, horizon, c.h * 0.08, 0.8, c.h), QColor(100, 160, 100), QColor(80, 140, 80));
  fillRidge(c, ridge(c, horizon + c.h * 0.15, c.h * 0.05, 0.6, c.h), QColor(130, 195, 90), QColor(90, 160, 60));
  for (int i = 0; i < 3; ++i)
    drawRoundTree(c, c.rng.range(0, c.w), horizon + c.h * 0.06, c.rng.range(30, 45) * c.s, QColor(60, 130, 60));
  // A fence.
  c.p.setPen(QPen(QColor(150, 110, 70), std::max(1.0, 3 * c.s)));
  // The rails rise by 0.03 * h from left to right; each post subtracts the same rise scaled by x /
  // w, so it stays on the rails.
  const double fence = horizon + c.h * 0.22;
  c.p.drawLine(QPointF(0, fence), QPointF(c.w, fence - c.h * 0.03));
  c.p.drawLine(QPointF(0, fence + 12 * c.s), QPointF(c.w, fence - c.h * 0.03 + 12 * c.s));
  for (double x = 10 * c.s; x < c.w; x += 40 * c.s)
    c.p.drawLine(QPointF(x, fence - 8 * c.s - x / c.w * c.h * 0.03), QPointF(x, fence + 22 * c.s - x / c.w * c.h * 0.03));
  const int sheep = c.rng.integer(4, 6);
  std::vector<QPointF> at;
  for (int i = 0; i < sheep; ++i) at.push_back(QPointF(c.rng.range(0.08, 0.92) * c.w, c.rng.range(0.7, 0.95) * c.h));
  // Sorting by y draws far sheep first, so nearer ones overlap them.
  std::sort(at.begin(), at.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
  // Sheep grow with depth: at y = 0.7 * h the size is (40 + 60 * 0.1) * s = 46 * s, and at 0.95 *
  // h it is 61 * s. Which way each one faces takes a coin draw.
  for (const QPointF& p : at) drawSheep(c, p.x(), p.y(), (40 + 60 * (p.y() / c.h - 0.6)) * c.s, c.rng.real() < 0.5);
}

void sceneFlowerCloseUp(Canvas& c) {
  // The background radiates from a point above and left of the centre, with a radius equal to the
  // larger side.
  QRadialGradient bg(QPointF(c.w * 0.4, c.h * 0.35), std::max(c.w, c.h));
  const QColor soft = vary(c.rng, QColor(170, 210, 160), 30, 10);
  bg.setColorAt(0, soft.lighter(130));
  bg.setColorAt(1, soft.darker(130));
  c.p.fillRect(QRectF(0, 0, c.w, c.h), bg);
  // Out-of-focus spots.
  c.p.setPen(Qt::NoPen);
  // Eighteen faint white discs stand in for out-of-focus light.
  for (int i = 0; i < 18; ++i) {
    c.p.setBrush(QColor(255, 255, 255, c.rng.integer(20, 60)));
    const double r = c.rng.range(10, 40) * c.s;
    c.p.drawEllipse(QPointF(c.rng.range(0, c.w), c.rng.range(0, c.h)), r, r);
  }
  const QColor petal = petalColour(c.rng);
  const double unit = std::min(c.w, c.h);
  const int count = c.rng.integer(2, 3);
  for (int i = 0; i < count; ++i) {
    // Spreads the stems evenly from 0.25 to 0.75 of the width: three flowers sit at 0.25, 0.5 and
    // 0.75, two at 0.25 and 0.75. max(1, ...) keeps the division defined.
    const QPointF head(c.w * (0.25 + 0.5 * i / std::max(1, count - 1)) + c.rng.range(-20, 20) * c.s,
                       c.h * c.rng.range(0.3, 0.5));
    // Stems start 5 pixels below the bottom edge, so their ends never show. The first flower keeps
    // the chosen colour; the others vary it.
    drawStemmedFlower(c, head, c.h + 5, unit * c.rng.range(0.12, 0.2), i == 0 ? petal : vary(c.rng, petal, 20, 20));
  }
  // A large twelve-petal flower is painted last, in front of the stems.
  drawFlower(c, QPointF(c.w * 0.5, c.h * 0.62), unit * 0.24, 12, petal, QColor(240, 190, 50), 0.2);
}

void sceneCottage(Canvas& c) {
  const double horizon = c.h * 0.55;
  fillSky(c, daySky(c.rng), horizon + c.h * 0.1);
  drawSun(c, QPointF(c.w * c.rng.range(0.1, 0.35), c.h * 0.15), 24 * c.s, QColor(255, 250, 215));
  drawClouds(c, c.h * 0.1, c.h * 0.3, 3);
  fillRidge(c, ridge(c, horizon - c.h * 0.05, c.h * 0.08, 0.9, c.h), QColor(120, 160, 130), QColor(100, 140, 110));
  fillRidge(c, ridge(c, horizon + c.h * 0.1, c.h * 0.04, 0.5, c.h), QColor(140, 200, 100), QColor(100, 170, 70));
  const double houseX = c.w * c.rng.range(0.4, 0.6);
  // The house, both trees and the path share this ground line, 0.15 * h below the horizon. The
  // right-hand tree stands 10 * s lower, so it reads as nearer.
  const double ground = horizon + c.h * 0.15;
  drawRoundTree(c, houseX - c.w * 0.22, ground, 70 * c.s, QColor(60, 140, 60));
  drawHouse(c, houseX, ground, 140 * c.s, vary(c.rng, QColor(240, 225, 200)), vary(c.rng, QColor(190, 70, 50)));
  drawRoundTree(c, houseX + c.w * 0.25, ground + 10 * c.s, 85 * c.s, QColor(70, 150, 70));
  // A path to the door.
  QPolygonF path;
  // The path widens from 16 * s at the door to 100 * s at the bottom edge, leaning to the right.
  path << QPointF(houseX - 8 * c.s, ground) << QPointF(houseX + 8 * c.s, ground)
       << QPointF(houseX + 60 * c.s, c.h) << QPointF(houseX - 40 * c.s, c.h);
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(215, 190, 140));
  c.p.drawPolygon(path);
  for (int i = 0; i < 30; ++i)
    drawFlower(c, QPointF(c.rng.range(0, c.w), c.rng.range(ground + 20 * c.s, c.h)), c.rng.range(3, 7) * c.s, 5,
               petalColour(c.rng), QColor(250, 220, 80), 0);
}

void sceneBalloons(Canvas& c) {
  const double horizon = c.h * 0.75;
  // The real() coin is drawn before the sky is picked, so both draws come from the generator in
  // that order.
  fillSky(c, c.rng.real() < 0.5 ? daySky(c.rng) : eveningSky(c.rng), horizon);
  drawClouds(c, c.h * 0.1, c.h * 0.5, 4);
  fillRidge(c, ridge(c, horizon, c.h * 0.07, 1.0, c.h), QColor(110, 150, 120), QColor(90, 130, 100));
  fillRidge(c, ridge(c, horizon + c.h * 0.1, c.h * 0.05, 0.7, c.h), QColor(130, 180, 90), QColor(100, 150, 70));
  const int balloons = c.rng.integer(3, 5);
  for (int i = 0; i < balloons; ++i) {
    const double r = c.rng.range(18, 48) * c.s;
    // Each balloon takes two independent petal colours for its alternating stripes.
    drawBalloon(c, QPointF(c.rng.range(0.1, 0.9) * c.w, c.rng.range(0.15, 0.55) * c.h), r, petalColour(c.rng),
                petalColour(c.rng));
  }
}

void sceneBirds(Canvas& c) {
  const Sky sky = c.rng.real() < 0.5 ? daySky(c.rng) : eveningSky(c.rng);
  const double horizon = c.h * 0.6;
  fillSky(c, sky, horizon);
  drawSun(c, QPointF(c.w * c.rng.range(0.55, 0.85), horizon - c.h * 0.18), 26 * c.s, sky.sun);
  fillRidge(c, ridge(c, horizon - c.h * 0.02, c.h * 0.04, 0.6, horizon + 2), QColor(90, 110, 130),
            QColor(80, 100, 120));
  drawWater(c, horizon, QColor(40, 80, 130), mix(sky.bottom, QColor(70, 120, 170), 0.5));
  const QPointF lead(c.w * c.rng.range(0.2, 0.4), c.h * c.rng.range(0.2, 0.3));
  const int birds = c.rng.integer(7, 11);
  for (int i = 0; i < birds; ++i) {
    // Integer division pairs the birds: i = 0 and 1 get k = 1, i = 2 and 3 get k = 2, and so on,
    // forming a V that opens to the right.
    const double k = i / 2 + 1;
    // Even-numbered birds sit above the leader's line and odd-numbered ones below. With s = 1,
    // bird 0 is at (+28, -8) from the leader and bird 1 at (+28, +20).
    const QPointF at = lead + QPointF(k * 28 * c.s, (i % 2 ? 1 : -1) * k * 14 * c.s + k * 6 * c.s);
    drawBird(c, at, c.rng.range(9, 14) * c.s, QColor(40, 40, 55));
  }
  // Reeds in the foreground.
  c.p.setPen(QPen(QColor(60, 90, 50), std::max(1.0, 2.5 * c.s)));
  // Forty reeds rise from the bottom edge in the left 30% of the picture.
  for (int i = 0; i < 40; ++i) {
    const double x = c.rng.range(0, c.w * 0.3);
    c.p.drawLine(QPointF(x, c.h), QPointF(x + c.rng.range(-10, 10) * c.s, c.h - c.rng.range(40, 110) * c.s));
  }
}

void sceneKite(Canvas& c) {
  const double horizon = c.h * 0.7;
  fillSky(c, daySky(c.rng), horizon + c.h * 0.1);
  drawClouds(c, c.h * 0.08, c.h * 0.4, 4);
  QPainterPath hill = ridge(c, horizon, c.h * 0.1, 0.5, c.h);
  fillRidge(c, hill, QColor(130, 200, 90), QColor(80, 150, 60));
  const double x = c.w * c.rng.range(0.25, 0.4);
  const double ground = horizon + c.h * 0.12;
  drawPerson(c, x, ground, c.h * 0.26, QColor(220, 80, 80), true);
  drawPerson(c, x + c.w * 0.1, ground + c.h * 0.03, c.h * 0.18, QColor(80, 120, 220), false);
  // Repeats drawPerson's raised-hand formula for the taller person (height 0.26 * h), so the
  // string starts at the hand.
  const QPointF hand(x + c.h * 0.26 * 0.25, ground - c.h * 0.26 * 0.98);
  const QPointF kite(c.w * c.rng.range(0.65, 0.85), c.h * c.rng.range(0.15, 0.25));
  c.p.setPen(QPen(QColor(80, 80, 80, 160), std::max(1.0, c.s)));
  c.p.setBrush(Qt::NoBrush);
  QPainterPath line;
  line.moveTo(hand);
  // A control point at the hand's height makes the string sag before it rises to the kite.
  line.quadTo(QPointF((hand.x() + kite.x()) / 2, hand.y()), kite);
  c.p.drawPath(line);
  const double k = 26 * c.s;
  QPolygonF diamond;
  diamond << kite + QPointF(0, -k) << kite + QPointF(k * 0.7, 0) << kite + QPointF(0, k * 1.3)
          << kite + QPointF(-k * 0.7, 0);
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(petalColour(c.rng));
  c.p.drawPolygon(diamond);
  c.p.setBrush(QColor(255, 255, 255, 120));
  QPolygonF half;
  // The lighter overlay covers the right half of the diamond: its top, right, centre and bottom
  // corners.
  half << kite + QPointF(0, -k) << kite + QPointF(k * 0.7, 0) << kite << kite + QPointF(0, k * 1.3);
  c.p.drawPolygon(half);
  QPointF tail = kite + QPointF(0, k * 1.3);
  // Draws five tail links, each 8 * s left and 14 * s down from the last, with a small bow at each
  // joint.
  for (int i = 0; i < 5; ++i) {
    const QPointF next = tail + QPointF(-8 * c.s, 14 * c.s);
    c.p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, c.s)));
    c.p.drawLine(tail, next);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(petalColour(c.rng));
    c.p.drawEllipse(next, 4 * c.s, 2.5 * c.s);
    tail = next;
  }
}

void sceneTower(Canvas& c) {
  const Sky sky = c.rng.real() < 0.6 ? daySky(c.rng) : eveningSky(c.rng);
  const double horizon = c.h * 0.62;
  fillSky(c, sky, horizon);
  drawClouds(c, c.h * 0.08, c.h * 0.3, 3);
  fillRidge(c, ridge(c, horizon - c.h * 0.06, c.h * 0.08, 0.8, horizon + 2), QColor(120, 150, 150),
            QColor(100, 130, 130));
  // Tiered tower on the bank.
  const double tx = c.w * c.rng.range(0.6, 0.8);
  const double base = horizon;
  const QColor wall = vary(c.rng, QColor(230, 215, 190));
  const QColor roof = vary(c.rng, QColor(60, 90, 80));
  double width = 90 * c.s;
  double y = base;
  // Builds five tiers, each 34 * s tall plus an 8 * s eave gap and each 0.82 times as wide as the
  // last: 90, 73.8, 60.5, 49.6 and 40.7 times s.
  for (int tier = 0; tier < 5; ++tier) {
    const double th = 34 * c.s;
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(wall);
    c.p.drawRect(QRectF(tx - width / 2, y - th, width, th));
    c.p.setBrush(QColor(120, 40, 30));
    c.p.drawRect(QRectF(tx - width * 0.12, y - th * 0.8, width * 0.24, th * 0.6));
    QPolygonF eave;
    eave << QPointF(tx - width * 0.75, y - th + 4 * c.s) << QPointF(tx - width * 0.45, y - th - 10 * c.s)
         << QPointF(tx + width * 0.45, y - th - 10 * c.s) << QPointF(tx + width * 0.75, y - th + 4 * c.s);
    c.p.setBrush(roof);
    c.p.drawPolygon(eave);
    y -= th + 8 * c.s;
    width *= 0.82;
  }
  c.p.setPen(QPen(roof.darker(120), 3 * c.s));
  // After the loop, y is 5 * 42 * s = 210 * s above the base, where the finial rises.
  c.p.drawLine(QPointF(tx, y + 4 * c.s), QPointF(tx, y - 20 * c.s));
  // The bank strip reaches down to 0.06 * h below the horizon and the water starts at 0.05 * h, so
  // the two overlap and no sky shows between them.
  fillRidge(c, ridge(c, horizon + c.h * 0.02, c.h * 0.01, 0.5, horizon + c.h * 0.06), QColor(90, 140, 80),
            QColor(70, 120, 70));
  drawWater(c, horizon + c.h * 0.05, QColor(50, 100, 120), QColor(110, 160, 180));
  // Arched stone bridge.
  const double bx = c.w * c.rng.range(0.15, 0.35);
  const double bw = 220 * c.s;
  const double deck = horizon + c.h * 0.1;
  // The outline runs up the left pier, over the deck's upper arch, down the right pier and back
  // through a lower arch, leaving the opening unfilled. The translucent ellipse darkens the water
  // beneath it.
  QPainterPath bridge;
  bridge.moveTo(bx - bw / 2, deck + 40 * c.s);
  bridge.lineTo(bx - bw / 2, deck);
  bridge.quadTo(bx, deck - 40 * c.s, bx + bw / 2, deck);
  bridge.lineTo(bx + bw / 2, deck + 40 * c.s);
  bridge.lineTo(bx + bw * 0.3, deck + 40 * c.s);
  bridge.quadTo(bx, deck - 20 * c.s, bx - bw * 0.3, deck + 40 * c.s);
  bridge.closeSubpath();
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(200, 190, 170));
  c.p.drawPath(bridge);
  c.p.setBrush(QColor(40, 80, 100, 90));
  c.p.drawEllipse(QPointF(bx, deck + 46 * c.s), bw * 0.3, 24 * c.s);
}

void sceneNightSky(Canvas& c) {
  QLinearGradient g(0, 0, 0, c.h);
  g.setColorAt(0, QColor(10, 15, 45));
  g.setColorAt(0.7, QColor(35, 45, 95));
  g.setColorAt(1, QColor(60, 60, 110));
  c.p.fillRect(QRectF(0, 0, c.w, c.h), g);
  c.p.setPen(Qt::NoPen);
  // Draws 220 stars at scale 1. The count follows area (s squared) but never drops below 220 * 0.2
  // = 44.
  const int stars = int(220 * std::max(0.2, c.s * c.s));
  for (int i = 0; i < stars; ++i) {
    c.p.setBrush(QColor(255, 255, 240, c.rng.integer(90, 255)));
    const double r = c.rng.range(0.5, 1.8) * std::max(0.5, c.s);
    c.p.drawEllipse(QPointF(c.rng.range(0, c.w), c.rng.range(0, c.h * 0.7)), r, r);
  }
  const QPointF moon(c.w * c.rng.range(0.6, 0.85), c.h * c.rng.range(0.15, 0.28));
  // The moon reuses drawSun's glow and disc; the two translucent spots that follow mark its
  // surface.
  drawSun(c, moon, 30 * c.s, QColor(250, 245, 210));
  c.p.setBrush(QColor(225, 220, 190, 120));
  c.p.drawEllipse(moon + QPointF(-8 * c.s, -6 * c.s), 7 * c.s, 6 * c.s);
  c.p.drawEllipse(moon + QPointF(10 * c.s, 8 * c.s), 5 * c.s, 5 * c.s);
  fillRidge(c, ridge(c, c.h * 0.72, c.h * 0.08, 0.9, c.h), QColor(30, 40, 70), QColor(20, 30, 55));
  fillRidge(c, ridge(c, c.h * 0.85, c.h * 0.05, 0.6, c.h), QColor(15, 25, 40), QColor(10, 15, 30));
  // Lit windows of a small village.
  for (int i = 0; i < 5; ++i) {
    const double x = c.rng.range(0.1, 0.5) * c.w;
    const double y = c.h * c.rng.range(0.88, 0.95);
    // Five dark houses stand on the far ridge in the left half of the picture, so mainly their
    // light windows show.
    drawHouse(c, x, y, 30 * c.s, QColor(30, 30, 45), QColor(20, 20, 35));
  }
}

void sceneForest(Canvas& c) {
  const double horizon = c.h * 0.5;
  fillSky(c, daySky(c.rng), horizon + c.h * 0.1);
  drawClouds(c, c.h * 0.05, c.h * 0.25, 2);
  fillRidge(c, ridge(c, horizon, c.h * 0.06, 0.8, c.h), QColor(150, 140, 90), QColor(130, 120, 70));
  const std::array<QColor, 5> autumn = {QColor(225, 120, 40), QColor(240, 180, 50), QColor(200, 70, 40),
                                        QColor(180, 150, 60), QColor(120, 150, 60)};
  // Draws three layers from far to near with 9, 7 and 5 trees. Each layer stands 0.14 * h lower
  // and its trees are 30 * s larger; x may fall slightly outside the picture, so edge trees are
  // cut off.
  for (int layer = 0; layer < 3; ++layer) {
    const int trees = 9 - layer * 2;
    for (int i = 0; i < trees; ++i) {
      const double x = c.rng.range(-0.05, 1.05) * c.w;
      const double ground = horizon + c.h * (0.08 + layer * 0.14) + c.rng.range(0, 10) * c.s;
      drawRoundTree(c, x, ground, (45 + 30 * layer) * c.s, autumn[size_t(c.rng.integer(0, 4))]);
    }
    if (layer == 0) {
      // The ground strip drawn after the first layer hides the lower trunks of the far trees.
      fillRidge(c, ridge(c, horizon + c.h * 0.2, c.h * 0.02, 0.4, c.h), QColor(170, 150, 80), QColor(150, 120, 60));
    }
  }
  QPolygonF path;
  path << QPointF(c.w * 0.48, horizon + c.h * 0.25) << QPointF(c.w * 0.52, horizon + c.h * 0.25)
       << QPointF(c.w * 0.75, c.h) << QPointF(c.w * 0.3, c.h);
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(200, 170, 120));
  c.p.drawPolygon(path);
  for (int i = 0; i < 60; ++i) {
    // Fallen leaves use only the first four autumn colours, leaving out the green one.
    c.p.setBrush(autumn[size_t(c.rng.integer(0, 3))]);
    c.p.drawEllipse(QPointF(c.rng.range(0, c.w), c.rng.range(horizon + c.h * 0.3, c.h)), 4 * c.s, 2.5 * c.s);
  }
}

void sceneSeaside(Canvas& c) {
  const Sky sky = daySky(c.rng);
  const double horizon = c.h * 0.5;
  fillSky(c, sky, horizon);
  drawSun(c, QPointF(c.w * c.rng.range(0.1, 0.3), c.h * 0.14), 22 * c.s, sky.sun);
  drawClouds(c, c.h * 0.08, c.h * 0.35, 4);
  // A headland with a lighthouse.
  QPainterPath land;
  // The headland curves up from 0.65 of the width to beyond the right edge and ends 2 pixels below
  // the horizon, where the water drawn after it covers the seam.
  land.moveTo(c.w * 0.65, horizon + 2);
  land.quadTo(c.w * 0.78, horizon - c.h * 0.16, c.w + 2, horizon - c.h * 0.18);
  land.lineTo(c.w + 2, horizon + 2);
  land.closeSubpath();
  fillRidge(c, land, QColor(110, 150, 100), QColor(90, 120, 80));
  // The lighthouse stands near the top of that curve, 0.88 of the width across.
  const double lx = c.w * 0.88, ly = horizon - c.h * 0.17;
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(QColor(245, 245, 245));
  QPolygonF tower;
  tower << QPointF(lx - 10 * c.s, ly) << QPointF(lx + 10 * c.s, ly) << QPointF(lx + 6 * c.s, ly - 70 * c.s)
        << QPointF(lx - 6 * c.s, ly - 70 * c.s);
  c.p.drawPolygon(tower);
  c.p.setBrush(QColor(210, 60, 50));
  c.p.drawRect(QRectF(lx - 8 * c.s, ly - 45 * c.s, 16 * c.s, 12 * c.s));
  c.p.drawRect(QRectF(lx - 8 * c.s, ly - 80 * c.s, 16 * c.s, 12 * c.s));
  drawWater(c, horizon, QColor(20, 80, 140), QColor(90, 150, 200));
  const int boats = c.rng.integer(2, 4);
  for (int i = 0; i < boats; ++i) {
    const double y = c.h * c.rng.range(0.58, 0.9);
    // Boats lower in the picture are larger: at y = 0.58 * h the size is 26.4 * s, at 0.9 * h it
    // is 52 * s. Six in ten get white sails.
    drawBoat(c, c.rng.range(0.1, 0.65) * c.w, y, (20 + 80 * (y / c.h - 0.5)) * c.s,
             c.rng.real() < 0.6 ? QColor(250, 250, 245) : petalColour(c.rng));
  }
  drawBird(c, QPointF(c.w * 0.45, c.h * 0.22), 9 * c.s, QColor(70, 70, 80));
  drawBird(c, QPointF(c.w * 0.5, c.h * 0.26), 7 * c.s, QColor(70, 70, 80));
}

}  // namespace

// Starts from a white image, so any area a scene leaves bare stays white; a Scene value with no
// case below comes back plain white.
QImage drawScene(Scene scene, uint64_t seed, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Mixes the seed with the scene, so one seed gives unrelated random sequences for different
  // scenes.
  Rng rng(seed * 0x2545F4914F6CDD1DULL + uint64_t(scene) + 1);
  // s compares the picture with 640 x 480 on its tighter side: 100 x 75 gives 0.156, and a 480 x
  // 640 portrait gives min(0.75, 1.33) = 0.75.
  Canvas c{p, rng, double(size.width()), double(size.height()), std::min(size.width() / 640.0, size.height() / 480.0)};
  switch (scene) {
    case Scene::Mountains: sceneMountains(c); break;
    case Scene::SunsetLake: sceneSunsetLake(c); break;
    case Scene::FlowerMeadow: sceneFlowerMeadow(c); break;
    case Scene::City: sceneCity(c); break;
    case Scene::Beach: sceneBeach(c); break;
    case Scene::Pasture: scenePasture(c); break;
    case Scene::FlowerCloseUp: sceneFlowerCloseUp(c); break;
    case Scene::Cottage: sceneCottage(c); break;
    case Scene::Balloons: sceneBalloons(c); break;
    case Scene::Birds: sceneBirds(c); break;
    case Scene::Kite: sceneKite(c); break;
    case Scene::Tower: sceneTower(c); break;
    case Scene::NightSky: sceneNightSky(c); break;
    case Scene::Forest: sceneForest(c); break;
    case Scene::Seaside: sceneSeaside(c); break;
  }
  // Ends painting before the image is returned.
  p.end();
  return image;
}

namespace {

// A photograph with a white border and a soft shadow, turned by angle degrees.
void drawPhoto(QPainter& p, const QImage& photo, QPointF centre, double angle) {
  // Works in a frame centred on the photo and turned by `angle` degrees. It draws an 8-pixel paper
  // border and six stacked shadows of alpha 14, offset down and to the right with the biggest
  // offset first, then the paper and the photo.
  const double border = 8;
  const QRectF frame(-photo.width() / 2.0 - border, -photo.height() / 2.0 - border, photo.width() + 2 * border,
                     photo.height() + 2 * border);
  p.save();
  p.translate(centre);
  p.rotate(angle);
  p.setPen(Qt::NoPen);
  for (int i = 6; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 14));
    p.drawRoundedRect(frame.translated(i * 0.9, i * 1.2).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6), 4, 4);
  }
  p.setBrush(QColor(252, 250, 245));
  p.drawRect(frame);
  p.drawImage(QPointF(-photo.width() / 2.0, -photo.height() / 2.0), photo);
  p.restore();
}

}  // namespace

QImage drawCover() {
  QImage image(640, 480, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QLinearGradient bg(0, 0, 640, 480);
  bg.setColorAt(0, QColor(250, 236, 210));
  bg.setColorAt(0.5, QColor(240, 215, 190));
  bg.setColorAt(1, QColor(205, 170, 150));
  p.fillRect(image.rect(), bg);
  // Soft light circles.
  Rng rng(20240601);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 14; ++i) {
    const double r = rng.range(30, 110);
    QRadialGradient g(QPointF(rng.range(0, 640), rng.range(0, 480)), r);
    g.setColorAt(0, QColor(255, 255, 255, 70));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(g);
    p.drawEllipse(g.center(), r, r);
  }
  // A ribbon of small flowers along the bottom.
  Canvas c{p, rng, 640, 480, 1.0};
  // Flower heads reach down to y 490, past the 480-pixel edge, so the ribbon is cut off at the
  // bottom.
  for (int i = 0; i < 26; ++i)
    drawFlower(c, QPointF(rng.range(0, 640), rng.range(430, 490)), rng.range(8, 16), 5, petalColour(rng),
               QColor(250, 210, 70), rng.range(0, kPi));
  struct Placed {
    Scene scene;
    QSize size;
    QPointF centre;
    double angle;
  };
  // The sunset lake comes last, so it lies on top of the four corner photos.
  const std::array<Placed, 5> photos = {{
      {Scene::Mountains, {220, 165}, {150, 130}, -8},
      {Scene::FlowerCloseUp, {150, 200}, {500, 135}, 7},
      {Scene::Seaside, {200, 150}, {165, 335}, 5},
      {Scene::Cottage, {200, 150}, {470, 340}, -6},
      {Scene::SunsetLake, {250, 188}, {320, 235}, -2},
  }};
  for (size_t i = 0; i < photos.size(); ++i)
    drawPhoto(p, drawScene(photos[i].scene, 900 + i, photos[i].size), photos[i].centre, photos[i].angle);
  p.end();
  return image;
}

QImage drawButtonPicture(int index) {
  QImage image(100, 75, QImage::Format_RGB32);
  static const std::array<Scene, 7> scenes = {Scene::Mountains, Scene::Beach,     Scene::Mountains,
                                              Scene::Tower,     Scene::FlowerCloseUp, Scene::Pasture,
                                              Scene::Balloons};
  // Out-of-range indexes are clamped to 0..6. Index 0 draws a 2 x 2 grid of 45 x 32 scenes; the
  // last one, at (51, 38), ends at (96, 70), inside 100 x 75. Other indexes draw one scene with
  // seed 50 + index.
  index = std::clamp(index, 0, 6);
  if (index == 0) {
    // All pictures: four small pictures in a grid.
    image.fill(QColor(250, 248, 240));
    QPainter p(&image);
    const std::array<Scene, 4> four = {Scene::Cottage, Scene::FlowerMeadow, Scene::Seaside, Scene::City};
    for (int i = 0; i < 4; ++i)
      p.drawImage(QPoint(4 + (i % 2) * 47, 4 + (i / 2) * 34), drawScene(four[size_t(i)], 70 + i, QSize(45, 32)));
    p.end();
  } else {
    image = drawScene(scenes[size_t(index)], 50 + index, QSize(100, 75));
  }
  // Adds a one-pixel bevel over either kind of picture: white top and left edges, grey bottom and
  // right.
  QPainter p(&image);
  p.setPen(QPen(QColor(255, 255, 255), 1));
  p.drawLine(0, 0, 99, 0);
  p.drawLine(0, 0, 0, 74);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.drawLine(99, 1, 99, 74);
  p.drawLine(1, 74, 99, 74);
  p.end();
  return image;
}

// Draws a 108 x 17 bar with a similar bevel and an arrow: green with a yellow, shadowed arrow when
// active, grey otherwise. The preview draws the active bar flipped upside down as its next image.
QImage drawBackImage(bool active) {
  QImage image(108, 17, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 17);
  if (active) {
    g.setColorAt(0, QColor(150, 220, 150));
    g.setColorAt(1, QColor(40, 140, 60));
  } else {
    g.setColorAt(0, QColor(225, 225, 225));
    g.setColorAt(1, QColor(170, 170, 170));
  }
  p.fillRect(image.rect(), g);
  p.setPen(QColor(255, 255, 255, 200));
  p.drawLine(0, 0, 107, 0);
  p.drawLine(0, 0, 0, 16);
  p.setPen(active ? QColor(20, 80, 30) : QColor(120, 120, 120));
  p.drawLine(107, 1, 107, 16);
  p.drawLine(1, 16, 107, 16);
  // An upward arrow in the middle (the previous bar page lies above).
  QPolygonF arrow;
  // The arrow tip is at (54, 3), the head corners at x 44 and 64, and the stem runs from x 50 to
  // 58 down to y 14.
  arrow << QPointF(54, 3) << QPointF(64, 12) << QPointF(58, 12) << QPointF(58, 14) << QPointF(50, 14)
        << QPointF(50, 12) << QPointF(44, 12);
  p.setPen(Qt::NoPen);
  if (active) {
    p.setBrush(QColor(20, 70, 25, 120));
    p.drawPolygon(arrow.translated(1, 1));
    p.setBrush(QColor(255, 240, 120));
  } else {
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawPolygon(arrow.translated(1, 1));
    p.setBrush(QColor(150, 150, 150));
  }
  p.drawPolygon(arrow);
  p.end();
  return image;
}

QImage drawMainWindowPreview(const SchemeColours& colours) {
  // The main window at its normal size (12000 x 9000 twips, 800 x 600
  // pixels) drawn at half scale: one pixel of the picture is 30 twips.
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(QColor(212, 208, 200));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Turns twips into picture pixels at 30 twips per pixel: 11910 twips become 397 pixels.
  const auto tw = [](double twips) { return twips / 30.0; };
  // Title bar and menu bar.
  QLinearGradient title(0, 0, 400, 0);
  title.setColorAt(0, QColor(10, 36, 106));
  title.setColorAt(1, QColor(166, 202, 240));
  p.fillRect(QRectF(0, 0, 400, 12), title);
  p.fillRect(QRectF(2, 2, 8, 8), QColor(240, 200, 80));
  for (int i = 0; i < 3; ++i) p.fillRect(QRectF(370 + i * 9, 2, 8, 8), QColor(212, 208, 200));
  p.fillRect(QRectF(0, 12, 400, 10), QColor(212, 208, 200));
  for (int i = 0; i < 8; ++i) p.fillRect(QRectF(4 + i * 30, 15, 20, 3), QColor(90, 90, 90));
  // Client area.
  p.translate(1.5, 22);
  // After a 22-pixel shift past the title and menu bars, the client area is filled with the
  // scheme's window colour.
  p.fillRect(QRectF(0, 0, tw(11910), tw(8220)), colours.window);
  // Toolbar with its buttons, page box, filter boxes and title banner.
  p.fillRect(QRectF(tw(30), 0, tw(11895), tw(420)), QColor(212, 208, 200));
  const std::array<QColor, 6> icons = {QColor(200, 60, 60), QColor(60, 120, 200), QColor(60, 160, 80),
                                       QColor(220, 170, 40), QColor(140, 90, 190), QColor(40, 160, 170)};
  for (int i = 0; i < 6; ++i) p.fillRect(QRectF(tw(120 + i * 360), tw(90), tw(240), tw(240)), icons[size_t(i % 6)]);
  p.fillRect(QRectF(tw(2670), tw(30), tw(405), tw(270)), QColor(192, 192, 255));
  p.fillRect(QRectF(tw(3810), tw(30), tw(825), tw(270)), QColor(192, 255, 192));
  p.fillRect(QRectF(tw(4770), tw(30), tw(405), tw(270)), QColor(255, 192, 255));
  p.fillRect(QRectF(tw(5200), tw(20), tw(2460), tw(315)), QColor(192, 255, 192));
  p.fillRect(QRectF(tw(5230), tw(50), tw(2400), tw(240)), QColor(192, 255, 255));
  p.fillRect(QRectF(tw(5800), tw(130), tw(1250), tw(80)), QColor(0, 0, 255));
  for (int i = 0; i < 4; ++i) p.fillRect(QRectF(tw(8880 + i * 720), tw(90), tw(240), tw(240)), icons[size_t((i + 2) % 6)]);
  // Category column: outer frame with its fill, inner frame, back image,
  // five button pictures and the next image.
  const QRectF outer(tw(105), tw(510), tw(1755), tw(7410));
  // The scheme's outer frame and fill colour the category column, and its inner frame outlines the
  // rectangle inside. adjusted(0, 0, -1, -1) keeps each one-pixel outline inside its rectangle.
  p.setPen(QPen(colours.outerFrame, 1));
  p.setBrush(colours.fill);
  p.drawRect(outer.adjusted(0, 0, -1, -1));
  p.setPen(QPen(colours.innerFrame, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(tw(150), tw(570), tw(1665), tw(7295)).adjusted(0, 0, -1, -1));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(tw(225), tw(660), tw(1500), tw(255)), drawBackImage(false));
  // The five button pictures sit 1307 twips apart, each 1225 twips tall, below the back image at
  // 660 twips.
  const std::array<int, 5> tops = {997, 2304, 3611, 4918, 6225};
  for (int i = 0; i < 5; ++i)
    p.drawImage(QRectF(tw(225), tw(tops[size_t(i)]), tw(1500), tw(1225)), drawButtonPicture(i));
  p.drawImage(QRectF(tw(225), tw(7530), tw(1500), tw(255)), drawBackImage(true).mirrored(false, true));
  // Picture area: the page grid of 3 x 3 thumbnails on its green panel.
  const QRectF area(tw(1950), tw(510), tw(9840), tw(7410));
  p.fillRect(area, QColor(0, 192, 0));
  static const std::array<Scene, 9> grid = {Scene::Mountains, Scene::FlowerMeadow, Scene::City,
                                            Scene::Beach,     Scene::SunsetLake,   Scene::Cottage,
                                            Scene::Balloons,  Scene::Seaside,      Scene::Forest};
  // The area of 9840 x 7410 twips is 328 x 247 pixels, so each cell is about 109 x 82. Each
  // picture leaves 4 pixels at the sides and top and 10 at the bottom, where a 5-pixel caption
  // strip goes.
  const double cellW = area.width() / 3, cellH = area.height() / 3;
  for (int i = 0; i < 9; ++i) {
    const QRectF cell(area.left() + (i % 3) * cellW, area.top() + (i / 3) * cellH, cellW, cellH);
    const QRectF pic = cell.adjusted(4, 4, -4, -10);
    // Each thumbnail is drawn at its cell's own size rather than scaled down from a larger
    // picture.
    p.drawImage(pic, drawScene(grid[size_t(i)], 300 + i, pic.size().toSize()));
    p.fillRect(QRectF(pic.left(), pic.bottom() + 1, pic.width(), 5), QColor(128, 255, 128));
  }
  // White top and left lines with grey bottom and right lines frame the picture area as a sunken
  // panel.
  p.setPen(QColor(255, 255, 255));
  p.drawLine(QPointF(tw(1920), tw(480)), QPointF(tw(11810), tw(480)));
  p.drawLine(QPointF(tw(1920), tw(490)), QPointF(tw(1920), tw(7930)));
  p.setPen(QColor(128, 128, 128));
  p.drawLine(QPointF(tw(1935), tw(7930)), QPointF(tw(11800), tw(7930)));
  p.drawLine(QPointF(tw(11810), tw(510)), QPointF(tw(11810), tw(7930)));
  // Status bar with its four panels.
  const QRectF status(0, tw(7905), tw(11910), tw(315));
  p.fillRect(status, QColor(212, 208, 200));
  double x = 2;
  // Panels follow one another from x = 2; their widths add up to 11822 twips, about 394 pixels.
  for (double width : {1240.0, 2851.0, 5050.0, 2681.0}) {
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(x, status.top() + 1, tw(width) - 2, status.height() - 3));
    x += tw(width);
  }
  p.end();
  return image;
}

// Draws a white hand with a black outline on a transparent 32 x 32 ground. The path runs up the
// index finger, over three shorter fingers, then down the palm and thumb; three short lines mark
// the gaps between the fingers.
QImage drawHandPointer() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A hand pointing up with its index finger; the finger tip is near (10, 1).
  QPainterPath hand;
  hand.moveTo(8, 14);
  hand.lineTo(8, 3);
  hand.cubicTo(8, 0.5, 12, 0.5, 12, 3);
  hand.lineTo(12, 12);
  hand.cubicTo(12, 10, 16, 10, 16, 12.5);
  hand.lineTo(16, 13.5);
  hand.cubicTo(16, 11.5, 20, 11.5, 20, 14);
  hand.lineTo(20, 15);
  hand.cubicTo(20, 13, 24, 13, 24, 15.5);
  hand.lineTo(24, 22);
  hand.cubicTo(24, 26, 22, 28, 21, 30);
  hand.lineTo(10, 30);
  hand.cubicTo(8, 27, 5, 24, 3, 20);
  hand.cubicTo(1.5, 17.5, 4, 15.5, 6, 17.5);
  hand.lineTo(8, 19.5);
  hand.closeSubpath();
  p.setPen(QPen(QColor(0, 0, 0), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(255, 255, 255));
  p.drawPath(hand);
  p.setPen(QPen(QColor(0, 0, 0), 1.0));
  p.drawLine(QPointF(12, 12), QPointF(12, 18));
  p.drawLine(QPointF(16, 13.5), QPointF(16, 18));
  p.drawLine(QPointF(20, 15), QPointF(20, 18.5));
  p.end();
  return image;
}

namespace {

// The file bytes of an image in a format (quality -1: the writer's default);
// empty when the writer fails.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  // Any failed write returns an empty array instead of partial bytes, so callers can test
  // isEmpty().
  if (!writer.write(image)) return {};
  return bytes;
}

}  // namespace

QByteArray encodeJpeg(const QImage& image, int quality) {
  // JPEG has no alpha, so the image is first converted to opaque RGB32.
  return encode(image.convertToFormat(QImage::Format_RGB32), "jpeg", quality);
}

// BMP bytes are written from 24-bit RGB888 pixels.
QByteArray encodeBmp(const QImage& image) { return encode(image.convertToFormat(QImage::Format_RGB888), "bmp"); }

// The image is passed on unconverted, so the alpha channel of drawHandPointer's ARGB32 image
// reaches the writer.
QByteArray encodeIco(const QImage& image) { return encode(image, "ico"); }

}  // namespace kweminit
