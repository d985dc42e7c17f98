/*
 * Runs a worker pool, started on first use, that fills pages of cells, keeps recently drawn cells
 * in memory and limits the bytes of pictures being read at once. load and prefetch push tasks
 * under m into three queues, and each worker takes from them in a fixed order: page cells, then
 * thumbnails to store, then prefetched cells. A worker computes a cell through loadCell with Impl
 * as its CellHooks, so one object answers memory lookups, bounds reads and queues thumbnails; the
 * result goes into the Page slot and wakes take. A session number, raised when the path or owner
 * changes, tags each task so workers reopen their reader and memory is cleared. Once end has
 * begun, load computes cells on the caller's thread instead.
 */
#include "viewer/tppages.h"

#include <QCoreApplication>
#include <QHash>

#include <atomic>
#include <deque>
#include <list>
#include <thread>

namespace viewer {

namespace {
// Shared by every PageLoader and only ever increased; picturesRead and thumbnailsUsed read them.
std::atomic<int64_t> gPicturesRead{0};
std::atomic<int64_t> gThumbnailsUsed{0};
}  // namespace

// An index past the page returns an empty picture at once; otherwise this blocks until finish
// fills the slot, and end fills every still-queued page cell, so a waiting take returns.
CellPicture PageLoader::Page::take(size_t i) {
  std::unique_lock lock(m_);
  if (i >= cells_.size()) return CellPicture();
  cv_.wait(lock, [&] { return cells_[i].has_value(); });
  return *cells_[i];
}

// The hooks loadCell calls back into: memory lookup and insert, the read budget, and thumbnail
// stores.
struct PageLoader::Impl : CellHooks {
  struct Task {
    std::shared_ptr<Page> page;  // null: a prefetch, or a thumbnail to store
    size_t index = 0;
    CellSource cell;
    uint64_t session = 0;
    QString path;
    dao::PictureId id;  // a thumbnail to store: of these bytes
    QByteArray jpeg;
  };

  // the queue
  std::mutex m;
  std::condition_variable work, idle;
  // urgent holds page cells, stores holds thumbnails to write, background holds prefetches; run
  // empties them in that order.
  std::deque<Task> urgent, stores, background;
  // Tasks taken by a worker but not finished; quiet needs it at zero.
  int busy = 0;
  bool stop = false;
  std::vector<std::thread> threads;
  uint64_t session = 0;
  QString path;
  const void* owner = nullptr;

  // remembered cells, most recent first
  std::mutex cm;
  std::list<std::pair<QString, CellPicture>> lru;
  // Maps each key to its list node; splice and emplace_front leave the other stored iterators
  // valid.
  QHash<QString, std::list<std::pair<QString, CellPicture>>::iterator> index;
  int64_t used = 0;

  // bytes of whole pictures in flight
  std::mutex bm;
  std::condition_variable bcv;
  int64_t inflight = 0;

  ~Impl() override { end(); }

  // The image's bytes plus 512; a 100 x 75 image at 4 bytes a pixel costs 30,000 + 512 = 30,512.
  static int64_t costOf(const CellPicture& p) { return int64_t(p.picture.image().sizeInBytes()) + 512; }
  // Twice the file size, clamped: 10 MiB costs 20 MiB, while anything over 96 MiB costs the whole
  // 192 MiB and so is read alone.
  static int64_t readCost(int64_t size) { return std::clamp<int64_t>(size * 2, 0, kBytesInFlight); }

  bool remembered(const QString& key, CellPicture* out) override {
    std::lock_guard lock(cm);
    auto it = index.find(key);
    if (it == index.end()) return false;
    lru.splice(lru.begin(), lru, it.value());
    *out = it.value()->second;
    return true;
  }

  void remember(const QString& key, const CellPicture& p) override {
    if (p.from == CellPicture::From::Thumbnail) ++gThumbnailsUsed;
    const int64_t cost = costOf(p);
    // A cell costing over a quarter of the budget (16 MiB) is not kept; any kept cell therefore
    // outlives its own eviction loop.
    if (cost > kMemoryBudget / 4) return;
    std::lock_guard lock(cm);
    // A repeated key drops its old entry and cost first, so used stays the sum over the list.
    if (auto it = index.find(key); it != index.end()) {
      used -= costOf(it.value()->second);
      lru.erase(it.value());
      index.erase(it);
    }
    lru.emplace_front(key, p);
    index.insert(key, lru.begin());
    used += cost;
    // Evicts from the back, the least recently used, until the total is within budget.
    while (used > kMemoryBudget && !lru.empty()) {
      used -= costOf(lru.back().second);
      index.remove(lru.back().first);
      lru.pop_back();
    }
  }

  void beforeRead(int64_t size) override {
    const int64_t cost = readCost(size);
    std::unique_lock lock(bm);
    // The first read always proceeds; others wait. With 150 MiB in flight, a 60 MiB cost waits
    // until at most 132 MiB remain.
    bcv.wait(lock, [&] { return inflight == 0 || inflight + cost <= kBytesInFlight; });
    inflight += cost;
    ++gPicturesRead;
  }

  // Must get the same size as beforeRead so the same cost is given back.
  void afterRead(int64_t size) override {
    {
      std::lock_guard lock(bm);
      inflight -= readCost(size);
    }
    bcv.notify_all();
  }

  // enter calls this with m held, so m is taken before cm.
  void forget() {
    std::lock_guard lock(cm);
    lru.clear();
    index.clear();
    used = 0;
  }

  // Under m: a new database or window starts a new session.
  void enter(const QString& p, const void* o) {
    // Session 0 means none has started, so the first call always opens one.
    if (session != 0 && p == path && o == owner) return;
    ++session;
    path = p;
    owner = o;
    // Queued page cells stay: each carries its own session and path.
    background.clear();
    forget();
  }

  void start() {
    // Starts the workers once and never after end has begun.
    if (!threads.empty() || stop) return;
    const int n = decodeThreads();
    for (int i = 0; i < n; ++i) threads.emplace_back([this] { run(); });
  }

  void run() {
    std::unique_ptr<dao::PictureReader> reader;
    uint64_t readerSession = 0;
    for (;;) {
      Task t;
      {
        std::unique_lock lock(m);
        // stop is checked before the queues, so tasks still queued are not run after end.
        work.wait(lock, [&] { return stop || !urgent.empty() || !stores.empty() || !background.empty(); });
        if (stop) return;
        // the page first, then thumbnails made on the way, then the next page
        std::deque<Task>& q = !urgent.empty() ? urgent : !stores.empty() ? stores : background;
        t = std::move(q.front());
        q.pop_front();
        ++busy;
      }
      // A reader is opened only for a task that needs the file, and only when there is none or it
      // belongs to another session; a failed open leaves it null for that session.
      if ((t.cell.rowId >= 0 || !t.jpeg.isEmpty()) && (!reader || t.session != readerSession)) {
        reader.reset();
        try {
          reader = dao::PictureReader::Open(t.path);
        } catch (...) {
        }
        readerSession = t.session;
      }
      if (!t.jpeg.isEmpty()) storeAll(reader.get(), std::move(t));
      else finish(t, compute(reader.get(), t));
      {
        std::lock_guard lock(m);
        --busy;
        // Wakes waitIdle once every queue is empty and no worker is busy.
        if (quiet()) idle.notify_all();
      }
    }
  }

  // Every thumbnail waiting to be stored, in one write transaction: one
  // commit instead of one a cell, and no queue of workers waiting for the
  // file's lock one after the other.
  void storeAll(dao::PictureReader* reader, Task first) {
    // Gathers the stores at the front that share the first one's session; one from another session
    // stops the batch and later gets its own reader.
    std::vector<dao::PictureReader::ThumbToStore> batch{{first.id, std::move(first.jpeg)}};
    {
      std::lock_guard lock(m);
      while (!stores.empty() && stores.front().session == first.session) {
        batch.push_back({stores.front().id, std::move(stores.front().jpeg)});
        stores.pop_front();
      }
    }
    try {
      // With no reader the batch is dropped; any error is swallowed, and the cells are already
      // drawn.
      if (reader) reader->StoreThumbnails(batch);
    } catch (...) {
    }
  }

  // Caller holds m.
  bool quiet() const { return busy == 0 && urgent.empty() && stores.empty() && background.empty(); }

  // Thumbnails are stored after the page's cells: storing writes to the
  // file, and the window waits for the page, not for them.
  void store(dao::PictureReader*, const dao::PictureId& id, const QByteArray& jpeg) override {
    {
      std::lock_guard lock(m);
      if (stop) return;
      Task t;
      // Inside compute, the store follows the task's own file even if a new session has begun;
      // outside it, the current session is used.
      t.session = current ? current->session : session;
      t.path = current ? current->path : path;
      t.id = id;
      t.jpeg = jpeg;
      stores.push_back(std::move(t));
    }
    work.notify_one();
  }

  // the task a worker (or the caller, at the program's end) is computing
  static thread_local const Task* current;

  // Any exception from loadCell yields a default CellPicture.
  CellPicture compute(dao::PictureReader* reader, const Task& t) {
    current = &t;
    CellPicture r;
    try {
      r = loadCell(reader, t.cell, t.path, *this);
    } catch (...) {
    }
    current = nullptr;
    return r;
  }

  static void finish(Task& t, CellPicture r) {
    // Prefetch and store tasks have no page to fill.
    if (!t.page) return;
    {
      std::lock_guard lock(t.page->m_);
      // Written under the page's mutex and announced after it is released; take's predicate sees
      // has_value.
      t.page->cells_[t.index] = std::move(r);
    }
    t.page->cv_.notify_all();
  }

  // Page cells still queued are finished empty outside m, and stores and prefetches are dropped.
  // Workers finish their current task before join returns. idle is notified because waitIdle also
  // accepts stop.
  void end() {
    std::deque<Task> left;
    {
      std::lock_guard lock(m);
      stop = true;
      left.swap(urgent);
      stores.clear();
      background.clear();
    }
    work.notify_all();
    for (auto& t : left) finish(t, CellPicture());
    for (auto& th : threads) th.join();
    threads.clear();
    idle.notify_all();
  }
};

thread_local const PageLoader::Impl::Task* PageLoader::Impl::current = nullptr;

PageLoader::PageLoader() : d_(std::make_unique<Impl>()) {}
PageLoader::~PageLoader() = default;

// Queued prefetches are dropped so the new page goes first.
std::shared_ptr<PageLoader::Page> PageLoader::load(const QString& dbPath, const void* owner,
                                                   std::vector<CellSource> cells) {
  auto page = std::make_shared<Page>();
  page->cells_.resize(cells.size());
  std::vector<Impl::Task> inline_;
  {
    std::lock_guard lock(d_->m);
    d_->enter(dbPath, owner);
    d_->background.clear();
    d_->start();
    for (size_t i = 0; i < cells.size(); ++i) {
      Impl::Task t{page, i, std::move(cells[i]), d_->session, dbPath, {}, {}};
      // After end, cells are kept for the caller's thread, so the returned page is already
      // complete.
      if (d_->stop) inline_.push_back(std::move(t));
      else d_->urgent.push_back(std::move(t));
    }
  }
  d_->work.notify_all();
  // after the program's end began: on the caller's thread
  if (!inline_.empty()) {
    std::unique_ptr<dao::PictureReader> reader;
    try {
      reader = dao::PictureReader::Open(dbPath);
    } catch (...) {
    }
    // One reader serves every inline cell.
    for (auto& t : inline_) Impl::finish(t, d_->compute(reader.get(), t));
  }
  return page;
}

// Ignored after end; replaces any queued prefetch. Only cells with rowId >= 0 are queued.
void PageLoader::prefetch(const QString& dbPath, const void* owner, std::vector<CellSource> cells) {
  {
    std::lock_guard lock(d_->m);
    if (d_->stop) return;
    d_->enter(dbPath, owner);
    d_->background.clear();
    d_->start();
    for (auto& c : cells)
      if (c.rowId >= 0) d_->background.push_back(Impl::Task{nullptr, 0, std::move(c), d_->session, dbPath, {}, {}});
  }
  d_->work.notify_all();
}

// Waits for every queue to empty, prefetches included, and for no worker to be busy, or for end.
void PageLoader::waitIdle() {
  std::unique_lock lock(d_->m);
  d_->idle.wait(lock, [&] { return d_->stop || d_->quiet(); });
}

void PageLoader::forget() { d_->forget(); }

// Waits until nothing is queued or in work before switching.
void PageLoader::setFirstViews(bool on) {
  waitIdle();
  d_->ignoreStored = on;
}

void PageLoader::shutdown() { d_->end(); }

int64_t PageLoader::picturesRead() { return gPicturesRead.load(); }
int64_t PageLoader::thumbnailsUsed() { return gThumbnailsUsed.load(); }

// The function-local static is initialised once, so the post routine is registered once and the
// loader is never deleted.
PageLoader& pageLoader() {
  // never destroyed: its workers end with the application object, before
  // the image plugins go
  static PageLoader* loader = [] {
    auto* l = new PageLoader();
    qAddPostRoutine([] { pageLoader().shutdown(); });
    return l;
  }();
  return *loader;
}

}  // namespace viewer
