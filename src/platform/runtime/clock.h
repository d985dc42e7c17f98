// The program's one clock and random number generator. Tests set the time
// (fixed or running from a given moment) and the random numbers here; every
// Now/Date/Time/Timer and Rnd of the program reads them.
#pragma once

#include "platform/runtime/variant.h"

#include <QDateTime>
#include <QList>

#include <cstdint>

namespace rt {

class Clock {
 public:
  // The current local date and time: the test time when one is set.
  static QDateTime now();
  // Sets the test time. A fixed clock stays at `at` until set again or
  // advanced; a running one starts at `at` and goes on with real time.
  static void setTestNow(const QDateTime& at, bool running = false);
  // Moves the test time on (fixed or running). No effect without a test time.
  static void advance(qint64 milliseconds);
  // Back to the system clock.
  static void clearTestNow();
  static bool isTestTime();
};

inline void setTestNow(const QDateTime& at, bool running = false) { Clock::setTestNow(at, running); }
inline void clearTestNow() { Clock::clearTestNow(); }

// Now: date and time (a Date value, to the second). Date: today, no time.
// Time: the time of day, no date part.
Variant Now();
Variant Date();
Variant Time();
// Timer: seconds since midnight (with fractions of a second).
double Timer();
// Weekday of today: Sunday = 1.
int32_t WeekdayToday();

// Rnd: the next number of the sequence, in [0, 1). Rnd(0) repeats the last
// one, a negative argument restarts the sequence at a point given by it (the
// same argument gives the same numbers), as the classic Rnd does.
float Rnd(float x = 1.0f);
// Randomize: seeds the generator from Timer(); Randomize(seed) from a number.
void Randomize();
void Randomize(double seed);

// For tests: Rnd returns these values in turn (over and over), whatever
// Randomize does, until clearTestRandom. setRandomState sets the generator's
// 24-bit state directly.
void setTestRandom(const QList<double>& values);
void clearTestRandom();
void setRandomState(uint32_t state);

}  // namespace rt
