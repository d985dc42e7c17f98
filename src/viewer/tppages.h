// Pages of the page grid loaded on worker threads.
//
//   viewer::PageLoader& l = viewer::pageLoader();
//   auto page = l.load(dbPath, owner, cells);   // every cell starts at once
//   ... page->take(i) waits for cell i ...
//   l.prefetch(dbPath, owner, nextCells);       // the next page, in the background
//
// A small pool (one thread per core), each worker with its own
// dao::PictureReader on the database file, reads and decodes whole cells, so
// reading one picture overlaps decoding another. Cells recently drawn are
// remembered (bounded by their pixels' memory) under the data layer's
// identity of the picture's bytes (its store row and that row's version), so
// paging back draws without reading a picture and a picture changed by any
// path is never shown from memory; pictures kept inside their row have no
// such identity and are read each time. The bytes of pictures in
// flight are bounded, so memory stays flat whatever the pictures' size.
#pragma once

#include "viewer/tpthumbs.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace viewer {

class PageLoader {
 public:
  class Page {
   public:
    // Waits for cell i (in the order the cells were given).
    CellPicture take(size_t i);

   private:
    friend class PageLoader;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::optional<CellPicture>> cells_;
  };

  PageLoader();
  ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  // Starts every cell of a page; what is queued for a prefetch is dropped.
  // `owner` with `dbPath` names the session: a new one forgets what was
  // remembered and opens the workers' readers again.
  std::shared_ptr<Page> load(const QString& dbPath, const void* owner, std::vector<CellSource> cells);
  // Loads cells into memory only, after every page cell.
  void prefetch(const QString& dbPath, const void* owner, std::vector<CellSource> cells);
  // Drops queued prefetches and waits until no cell is in work.
  void waitIdle();
  // Forgets the remembered cells.
  void forget();
  // Ends the workers (the program's end).
  void shutdown();

  // For tests and benchmarks: pictures read whole so far (thumbnails and
  // remembered cells are not counted); cells drawn from a stored thumbnail.
  static int64_t picturesRead();
  static int64_t thumbnailsUsed();
  // For benchmarks: every cell as at its first view (stored thumbnails are
  // neither used nor trusted; new ones are still made and stored).
  void setFirstViews(bool on);
  // Memory for remembered cells (bytes of pixels).
  static constexpr int64_t kMemoryBudget = 64ll << 20;
  // Bytes of whole pictures in flight at once (a larger picture goes alone).
  static constexpr int64_t kBytesInFlight = 192ll << 20;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The main window's loader (started on first use, ended with the program).
PageLoader& pageLoader();

}  // namespace viewer
