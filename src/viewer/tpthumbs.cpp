#include "viewer/tpthumbs.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace viewer {

namespace {
constexpr int64_t kPiece = 16384;
}

QByteArray readField(const dao::Recordset& rs, const QString& field) {
  QByteArray out;
  try {
    dao::Field& f = rs(field);
    const int64_t size = f.FieldSize();
    if (size <= 0) return out;
    out.reserve(static_cast<qsizetype>(size));
    for (int64_t offset = 0; offset < size; offset += kPiece) {
      const QByteArray piece = f.GetChunk(offset, kPiece);
      if (piece.isEmpty()) break;
      out.append(piece);
    }
  } catch (const std::exception&) {
    out.clear();
  }
  return out;
}

int decodeThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp<int>(n == 0 ? 1 : static_cast<int>(n), 1, 16);
}

std::vector<ui::Picture> decodeAll(std::vector<DecodeJob>& jobs, int threads) {
  std::vector<ui::Picture> out(jobs.size());
  if (threads <= 0) threads = decodeThreads();
  threads = std::min<int>(threads, static_cast<int>(jobs.size()));
  auto work = [&](size_t i) {
    try {
      if (!jobs[i].bytes.isEmpty()) out[i] = ui::LoadPictureData(jobs[i].bytes, jobs[i].shown);
    } catch (...) {
      out[i] = ui::Picture();
    }
    jobs[i].bytes = QByteArray();
  };
  if (threads <= 1) {
    for (size_t i = 0; i < jobs.size(); ++i) work(i);
    return out;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) work(i);
    });
  for (auto& th : pool) th.join();
  return out;
}

QImage decodeFullThenScale(const QByteArray& bytes, QSize shown) {
  QImage full;
  if (!full.loadFromData(bytes)) return QImage();
  if (shown.isValid() && shown.width() > 0 && shown.height() > 0)
    return full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return full;
}

}  // namespace viewer
