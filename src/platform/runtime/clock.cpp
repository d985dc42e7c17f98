/*
 * Keeps one process-wide ClockState behind a mutex for both the clock and the random generator.
 * Clock::now gives the real time, or in test mode a fixed base plus advances plus, when running,
 * the time elapsed since setTestNow. Now, Date, Time, Timer and WeekdayToday all read Clock::now,
 * so test time drives them all. Rnd is a 24-bit congruential generator, or it cycles through the
 * values set by setTestRandom.
 */
#include "platform/runtime/clock.h"

#include "platform/runtime/datetime.h"

#include <QElapsedTimer>

#include <cstring>
#include <mutex>

namespace rt {

namespace {

struct ClockState {
  std::mutex mutex;
  bool test = false;
  bool running = false;
  QDateTime base;
  QElapsedTimer since;
  qint64 offsetMs = 0;

  bool randomTest = false;
  QList<double> randomValues;
  qsizetype randomNext = 0;
  // The seed always stays in 24 bits, so seed / 16777216 lies in [0, 1).
  uint32_t seed = 0x50000;
  // The value that Rnd(0) repeats.
  float last = 0.0f;
};

ClockState& state() {
  static ClockState s;
  return s;
}

}  // namespace

QDateTime Clock::now() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.test) return QDateTime::currentDateTime();
  qint64 ms = s.offsetMs;
  if (s.running) ms += s.since.elapsed();
  return s.base.addMSecs(ms);
}

// Restarts the elapsed timer and clears the offset, so earlier advances are discarded.
void Clock::setTestNow(const QDateTime& at, bool running) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.test = true;
  s.running = running;
  s.base = at;
  s.offsetMs = 0;
  s.since.start();
}

void Clock::advance(qint64 milliseconds) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  // Advancing is ignored outside test mode.
  if (s.test) s.offsetMs += milliseconds;
}

void Clock::clearTestNow() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.test = false;
  s.running = false;
  s.offsetMs = 0;
}

bool Clock::isTestTime() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  return s.test;
}

Variant Now() {
  const QDateTime n = Clock::now();
  // Milliseconds are dropped, so Now is whole seconds.
  return Variant(ToSerial(QDateTime(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()))));
}

Variant Date() { return Variant(ToSerial(Clock::now().date())); }

Variant Time() {
  const QTime t = Clock::now().time();
  // A fraction of a day: 12:00:00 gives 43200 / 86400 = 0.5.
  return Variant(DateSerial{(t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0});
}

// Seconds since midnight, milliseconds included.
double Timer() { return Clock::now().time().msecsSinceStartOfDay() / 1000.0; }

// Qt numbers Monday 1 to Sunday 7; % 7 + 1 makes Sunday 1, Monday 2 and Saturday 7.
int32_t WeekdayToday() { return Clock::now().date().dayOfWeek() % 7 + 1; }

namespace {

uint32_t nextSeed(uint32_t seed) { return (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu; }

}  // namespace

float Rnd(float x) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  // An empty test list leaves the real generator in use.
  if (s.randomTest && !s.randomValues.isEmpty()) {
    // In test mode any non-zero x, negative too, takes the next listed value, wrapping at the end.
    if (x == 0.0f) return s.last;
    s.last = static_cast<float>(s.randomValues[s.randomNext]);
    s.randomNext = (s.randomNext + 1) % s.randomValues.size();
    return s.last;
  }
  // A negative x reseeds from its float bits folded into 24 bits and then advances, so the same
  // negative x always gives the same value.
  if (x < 0.0f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    s.seed = (bits + (bits >> 24)) & 0xFFFFFFu;
  }
  if (x != 0.0f) s.seed = nextSeed(s.seed);
  // With x equal to 0, the seed is not advanced and the current value is returned.
  s.last = static_cast<float>(s.seed) / 16777216.0f;
  return s.last;
}

void Randomize(double seed) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  const uint32_t hi = static_cast<uint32_t>(bits >> 32);
  const uint32_t mix = (hi ^ (hi >> 16)) & 0xFFFFu;
  // Keeps the low 8 bits of the seed and replaces bits 8 to 23 with 16 bits mixed from the high
  // word of the double, so only the sign, the exponent and the top mantissa bits of seed matter.
  s.seed = (s.seed & 0xFFu) | (mix << 8);
}

void Randomize() { Randomize(Timer()); }

void setTestRandom(const QList<double>& values) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.randomTest = true;
  // Replacing the list restarts the cycle at its first value.
  s.randomValues = values;
  s.randomNext = 0;
}

void clearTestRandom() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.randomTest = false;
  s.randomValues.clear();
  s.randomNext = 0;
}

void setRandomState(uint32_t stateValue) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.seed = stateValue & 0xFFFFFFu;
}

}  // namespace rt
