// The pictures the default database ships with, drawn by the tool itself:
// landscape scenes for the demo album and the cover, category-button
// pictures, the button bar's back image, previews of the main window in each
// colour scheme and the hand pointer. Everything is deterministic: the same
// seed always gives the same picture, no clock and no system randomness.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <cstdint>

namespace kweminit {

// A small deterministic random generator (splitmix64).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [0, 1).
  double real();
  // Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * real(); }
  // Uniform integer in [lo, hi].
  int integer(int lo, int hi);

 private:
  uint64_t state_;
};

enum class Scene {
  Mountains,      // snowy peaks above layered ranges and a lake
  SunsetLake,     // a lake at sunset with the sun's reflection
  FlowerMeadow,   // a meadow full of flowers below rolling hills
  City,           // a city skyline at dusk with lit windows
  Beach,          // people walking along a beach
  Pasture,        // sheep on a green pasture
  FlowerCloseUp,  // a few large flowers against a soft background
  Cottage,        // a house among trees in the countryside
  Balloons,       // hot-air balloons over hills
  Birds,          // birds flying over water
  Kite,           // people flying a kite on a hill
  Tower,          // a tower and an arched bridge over a river
  NightSky,       // moon and stars over dark hills
  Forest,         // an autumn forest by a path
  Seaside,        // sailing boats on the sea
};

// A scene of the given kind and size; the seed varies colours and placement.
QImage drawScene(Scene scene, uint64_t seed, QSize size);

// The cover picture shown while no album is open (640 x 480).
QImage drawCover();

// Category-button picture for one of the shipped buttons, 100 x 75:
// 0 all pictures, 1 people, 2 landscapes, 3 buildings, 4 flowers, 5 animals, 6 other.
QImage drawButtonPicture(int index);

// The button bar's back image, 108 x 17: inactive (first page) or active.
QImage drawBackImage(bool active);

// The colours of a scheme, as the main window uses them.
struct SchemeColours {
  QColor window;      // window background
  QColor outerFrame;  // border of the category column
  QColor fill;        // fill of the category column
  QColor innerFrame;  // border of the inner frame of the column
};

// A 400 x 300 picture of the main window drawn in the given colours.
QImage drawMainWindowPreview(const SchemeColours& colours);

// The hand pointer shown over the category buttons (32 x 32, transparent).
QImage drawHandPointer();

// Encoders. JPEG at the given quality (the program always uses 80); BMP as a
// 24-bit Windows bitmap; ICO through the image plugin. Empty on failure.
QByteArray encodeJpeg(const QImage& image, int quality = 80);
QByteArray encodeBmp(const QImage& image);
QByteArray encodeIco(const QImage& image);

}  // namespace kweminit
