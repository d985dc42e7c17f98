// Display width of a text in code page 936: what the system's converter
// writes for each character decides its width.
#include "platform/runtime/basic.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace rt {

namespace {

// Width of every UTF-16 code unit, measured once with the C library's
// converter for code page 936 (glibc calls it CP936, an alias of GBK).
using WidthTable = std::array<uint8_t, 0x10000>;

// Without a converter the widths are guessed: ASCII 1, everything else 2.
void guessWidths(WidthTable& t) {
  for (uint32_t u = 0; u < 0x10000; ++u) t[u] = u >= 1 && u <= 0x7F ? 1 : 2;
}

bool measureWidths(WidthTable& t) {
  iconv_t cd = iconv_open("CP936", "UTF-16LE");
  if (cd == iconv_t(-1)) cd = iconv_open("GBK", "UTF-16LE");
  if (cd == iconv_t(-1)) return false;
  for (uint32_t u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) {
      t[u] = 1;  // a surrogate half alone is nothing the code page can write
      continue;
    }
    char in[2] = {char(u & 0xFF), char(u >> 8)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    const size_t written = sizeof out - outLeft;
    if (r == size_t(-1) || written == 0) t[u] = 1;  // cannot be written: a "?" stands in
    else t[u] = written >= 2 ? 2 : 1;
  }
  iconv_close(cd);
  return true;
}

const WidthTable& widths() {
  static const WidthTable table = [] {
    WidthTable t{};
    if (!measureWidths(t)) guessWidths(t);
    t[0] = 2;  // NUL reads as code 0, which is not above 0
    return t;
  }();
  return table;
}

}  // namespace

int32_t Cp936Width(QChar c) { return widths()[c.unicode()]; }

int32_t Cp936Width(const QString& s) {
  const WidthTable& t = widths();
  int32_t w = 0;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
      w += 1;  // one character outside the code page
      ++i;
      continue;
    }
    w += t[s[i].unicode()];
  }
  return w;
}

}  // namespace rt
