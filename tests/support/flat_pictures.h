// Large pictures made in moments and with little memory, for the tests and
// benchmarks of the size limit: a baseline JPEG of one flat grey (every
// 8 x 8 block holds only "no change" and "end of block", written bit by bit
// without any pixels in memory) and a BMP of one colour written row by row.
// Also a JPEG header alone with a given size, for probing.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace qvtest {

namespace flatdetail {

inline void put16(QByteArray& b, int v) {
  b.append(char((v >> 8) & 0xFF));
  b.append(char(v & 0xFF));
}

// Start of image up to and with the frame header: three components, no
// subsampling, all with quantisation table 0.
inline QByteArray jpegHead(int w, int h) {
  QByteArray b;
  b.append("\xFF\xD8", 2);
  // quantisation table 0: all ones
  b.append("\xFF\xDB", 2);
  put16(b, 2 + 1 + 64);
  b.append(char(0));
  b.append(QByteArray(64, char(1)));
  // frame header (baseline)
  b.append("\xFF\xC0", 2);
  put16(b, 8 + 3 * 3);
  b.append(char(8));
  put16(b, h);
  put16(b, w);
  b.append(char(3));
  for (int c = 1; c <= 3; ++c) {
    b.append(char(c));
    b.append(char(0x11));
    b.append(char(0));
  }
  return b;
}

}  // namespace flatdetail

// The header of a JPEG of w x h pixels and nothing after it (not decodable).
inline QByteArray jpegHeaderOnly(int w, int h) { return flatdetail::jpegHead(w, h); }

// A whole JPEG of w x h pixels of flat mid grey.
inline QByteArray flatJpeg(int w, int h) {
  using flatdetail::put16;
  QByteArray b = flatdetail::jpegHead(w, h);
  // The usual luminance tables for DC (class 0) and AC (class 1), id 0.
  static const unsigned char dcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  static const unsigned char dcVals[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  static const unsigned char acBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
  static const unsigned char acVals[162] = {
      0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
      0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
      0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
      0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
      0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
      0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
      0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
      0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
      0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
  b.append("\xFF\xC4", 2);
  put16(b, 2 + 17 + 12 + 17 + 162);
  b.append(char(0x00));
  b.append(reinterpret_cast<const char*>(dcBits), 16);
  b.append(reinterpret_cast<const char*>(dcVals), 12);
  b.append(char(0x10));
  b.append(reinterpret_cast<const char*>(acBits), 16);
  b.append(reinterpret_cast<const char*>(acVals), 162);
  // scan header: three components, tables 0/0
  b.append("\xFF\xDA", 2);
  put16(b, 6 + 2 * 3);
  b.append(char(3));
  for (int c = 1; c <= 3; ++c) {
    b.append(char(c));
    b.append(char(0x00));
  }
  b.append(char(0));
  b.append(char(63));
  b.append(char(0));
  // Every block: DC category 0 ("00") and end of block ("1010"): six bits,
  // so four blocks make the three bytes 28 A2 8A (no FF to stuff).
  const int64_t blocks = int64_t((w + 7) / 8) * ((h + 7) / 8) * 3;
  const int64_t whole = blocks / 4;
  const qsizetype at = b.size();
  b.resize(at + qsizetype(whole) * 3);
  char* p = b.data() + at;
  for (int64_t i = 0; i < whole; ++i) {
    p[0] = char(0x28);
    p[1] = char(0xA2);
    p[2] = char(0x8A);
    p += 3;
  }
  const int rest = int(blocks % 4);
  if (rest > 0) {
    // the leftover blocks' bits, padded with ones to a whole byte
    uint32_t bits = 0;
    int n = 0;
    for (int i = 0; i < rest; ++i) {
      bits = (bits << 6) | 0x0A;
      n += 6;
    }
    const int pad = (8 - n % 8) % 8;
    bits = (bits << pad) | ((1u << pad) - 1);
    n += pad;
    for (int k = n - 8; k >= 0; k -= 8) b.append(char((bits >> k) & 0xFF));
  }
  b.append("\xFF\xD9", 2);
  return b;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A 24-bit BMP of w x h pixels, all of one colour, written row by row.
inline bool writeFlatBmp(const QString& path, int w, int h, uint8_t r, uint8_t g, uint8_t bl) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const int64_t stride = ((int64_t(w) * 24 + 31) / 32) * 4;
  const int64_t size = 54 + stride * h;
  QByteArray head(54, char(0));
  auto le32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  head[0] = 'B';
  head[1] = 'M';
  le32(2, uint32_t(size));
  le32(10, 54);
  le32(14, 40);
  le32(18, uint32_t(w));
  le32(22, uint32_t(h));
  head[26] = 1;
  head[28] = 24;
  le32(34, uint32_t(stride * h));
  if (f.write(head) != 54) return false;
  QByteArray row(qsizetype(stride), char(0));
  for (int x = 0; x < w; ++x) {
    row[3 * x] = char(bl);
    row[3 * x + 1] = char(g);
    row[3 * x + 2] = char(r);
  }
  for (int y = 0; y < h; ++y)
    if (f.write(row) != row.size()) return false;
  return true;
}

// The header of a 24-bit BMP of w x h pixels and nothing after it.
inline QByteArray bmpHeaderOnly(int w, int h) {
  QByteArray head(54, char(0));
  auto le32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  head[0] = 'B';
  head[1] = 'M';
  le32(10, 54);
  le32(14, 40);
  le32(18, uint32_t(w));
  le32(22, uint32_t(h));
  head[26] = 1;
  head[28] = 24;
  return head;
}

}  // namespace qvtest
