// Page 1 图片录入: the input panel (source, add mode, folder and file lists),
// the table choice and field mapping for another database, and the input run
// from picture files or from another database's table.
#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/dao/command.h"
#include "platform/os/os.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/format.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("操作提示");
const QString kLf2 = QStringLiteral("\n\n");

QString text(const rt::Variant& v) { return v.isNull() ? QString() : v.toString(); }

// A size in KB with three decimals, as stored in 大小.
rt::Variant kilobytes(qint64 bytes) {
  return rt::Variant(rt::Val(rt::Format(rt::Variant(double(bytes) / 1000.0), QStringLiteral("#,##0.000"))
                                 .remove(QLatin1Char(','))));
}

QString errorText(const std::exception& e) {
  if (const auto* r = dynamic_cast<const rt::RuntimeError*>(&e)) return r->message();
  return QString::fromUtf8(e.what());
}

// A failed write to the album's database (locked, read-only, disk full):
// the input stops there, since every further picture would fail the same way.
bool isWriteFailure(const std::exception& e) {
  const auto* d = dynamic_cast<const dao::DaoError*>(&e);
  if (!d) return false;
  const int n = d->number();
  return n == dao::kErrLocked || n == dao::kErrReadOnly || n == 3043;
}

// What stopped an input run: the first line of its message.
const QString kWriteFailed = QStringLiteral("写入数据库失败，图片录入已停止。");
const QString kAlbumUnreadable = QStringLiteral("读取图册失败，图片录入已停止。");
const QString kSourceUnreadable = QStringLiteral("读取源数据库失败，图片录入已停止。");
const QString kRunFailed = QStringLiteral("图片录入出错，已停止。");
QString recordUnreadable(const QString& key) {
  return QStringLiteral("读取源表记录[") + key + QStringLiteral("]失败，图片录入已停止。");
}

QString stoppedText(const QString& what, int stored, const QString& reason) {
  return what + kLf2 + QStringLiteral("已录入：") + QString::number(stored) + QStringLiteral("张") + kLf2 +
         QStringLiteral("原因：") + reason;
}

// ---- the input pipeline ---------------------------------------------------------------
//
// Pictures are read and checked on a few worker threads while the window's
// thread writes the ones before them; results come back in their order. The
// database is written on the window's thread only, in batches of one
// transaction each: a commit is durable, and a crash loses at most the
// pictures of the batch under way.

constexpr qint64 kInFlightBytes = 96'000'000;  // bytes read ahead (at least one picture)
constexpr qint64 kBatchBytes = 32'000'000;     // a commit at least this often ...
constexpr qint64 kBatchMs = 250;               // ... and at least four times a second
constexpr qint64 kReadHoldMs = 50;             // another database's records share a read this long

int workerCount() { return std::clamp(QThread::idealThreadCount() - 1, 2, 8); }

template <class T>
class InOrder {
 public:
  InOrder(int threads, int depth) : depth_(depth) { pool_.setMaxThreadCount(threads); }
  ~InOrder() { pool_.waitForDone(); }
  InOrder(const InOrder&) = delete;
  InOrder& operator=(const InOrder&) = delete;

  bool empty() const { return jobs_.empty(); }
  bool frontReady() const {
    return !jobs_.empty() &&
           jobs_.front().result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // Reading ahead is due: the window is at most half full by count, so that
  // many small jobs are read in groups (large ones fill it by bytes first).
  bool wantsMore() const { return int(jobs_.size()) <= depth_ / 2; }
  // Room for a job of this many bytes: always for the first one.
  bool hasRoom(qint64 bytes) const {
    return jobs_.empty() || (int(jobs_.size()) < depth_ && bytes_ + bytes <= kInFlightBytes);
  }
  void push(std::function<T()> job, qint64 bytes) {
    auto promise = std::make_shared<std::promise<T>>();
    jobs_.push_back({promise->get_future(), bytes});
    bytes_ += bytes;
    pool_.start([promise, job = std::move(job)] {
      try {
        promise->set_value(job());
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
  }
  // The oldest job's result; idle runs while it is not ready yet.
  T take(const std::function<void()>& idle) {
    Job& j = jobs_.front();
    while (j.result.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready) idle();
    T out = j.result.get();
    bytes_ -= j.bytes;
    jobs_.pop_front();
    return out;
  }

 private:
  struct Job {
    std::future<T> result;
    qint64 bytes;
  };
  QThreadPool pool_;
  std::deque<Job> jobs_;
  qint64 bytes_ = 0;
  int depth_;
};

class Batches {
 public:
  Batches() { budget_.emplace(); }
  Batches(const Batches&) = delete;
  Batches& operator=(const Batches&) = delete;
  ~Batches() {
    if (open_) ui::ResumeNext([&] { db_.Rollback(); });
  }
  // The database the batches write; before the first one.
  void use(const dao::Database& db) { db_ = db; }
  void begin() {
    if (open_) return;
    db_.BeginTrans();
    open_ = true;
    clock_.start();
  }
  // A row written into the batch; pictures: what it adds to the count.
  void written(qint64 bytes, int pictures = 1) {
    rows_ += pictures;
    bytes_ += bytes;
  }
  bool isOpen() const { return open_; }
  // Open for long enough that waiting is better done after a commit.
  bool old() const { return open_ && clock_.elapsed() >= kBatchMs / 2; }
  bool due() const { return open_ && (bytes_ >= kBatchBytes || clock_.elapsed() >= kBatchMs); }
  // Runs before a batch is committed.
  std::function<void()> beforeCommit;
  // Commits the batch; returns how many pictures it stored. The batch is
  // closed either way: a commit that fails has rolled it back, so nothing of
  // it is stored, and the error goes on to the caller.
  int commit() {
    if (!open_) return 0;
    if (beforeCommit) beforeCommit();
    const int n = rows_;
    close();
    db_.CommitTrans();
    budget_.reset();
    budget_.emplace();
    return n;
  }
  // After a failed write: what the open batch holds is committed when that
  // still works (else it is gone); returns the pictures stored.
  int abandon() {
    int n = 0;
    if (open_) ui::ResumeNext([&] { n = commit(); });
    return n;
  }

 private:
  void close() {
    open_ = false;
    rows_ = 0;
    bytes_ = 0;
  }
  dao::Database db_;
  bool open_ = false;
  int rows_ = 0;
  qint64 bytes_ = 0;
  QElapsedTimer clock_;
  // Each batch, with the reads before it, waits for files locked by other
  // programs at most dao::LockWait() in all: a long run under many short
  // locks goes on, one lock that outlasts a batch's wait stops it.
  std::optional<dao::CommandScope> budget_;
};

// One input run's writes: its batches, how many pictures they stored, and
// the stop after a failed read or write: what can still be committed is kept,
// and one message says how far the run got and why it stopped.
class InputRun {
 public:
  explicit InputRun(bool& stopped) : stopped_(stopped) {}
  Batches batches;
  int stored = 0;

  // The album the run writes, once it is open.
  void open(const dao::Database& db, const dao::Recordset& rs) {
    batches.use(db);
    rs_ = rs;
  }
  // Stops the run; what: kWriteFailed and the like. Returns what the run stored.
  int stop(const QString& what, const QString& reason) {
    if (rs_) ui::ResumeNext([&] { rs_.CancelUpdate(); });
    stored += batches.abandon();
    stopped_ = true;
    ui::MsgBox(stoppedText(what, stored, reason), ui::vbExclamation | ui::vbOKOnly, kTitle);
    return stored;
  }
  int stop(const QString& what, const std::exception& e) { return stop(what, errorText(e)); }
  // The end of one entry: what is written is committed when due, and before
  // the message about an entry left out (`failure`) waits for the user.
  // False when the run stopped.
  bool settle(const QString& failure, const QString& message) {
    try {
      if (batches.due() || !failure.isEmpty()) stored += batches.commit();
    } catch (const std::exception& ex) {
      stop(kWriteFailed, ex);
      return false;
    }
    if (failure.isEmpty()) return true;
    ui::MsgBox(message, ui::vbExclamation | ui::vbOKOnly, kTitle);
    return true;
  }
  // The last commit; false when it failed and the run stopped.
  bool finish() {
    try {
      stored += batches.commit();
    } catch (const std::exception& ex) {
      stop(kWriteFailed, ex);
      return false;
    }
    return true;
  }

 private:
  dao::Recordset rs_;
  bool& stopped_;
};

// The album an input run writes: opened on the input's own data control,
// its rows given to the run, and what the page's choices make of it.
struct InputTarget {
  bool replace = false;          // replace the pictures of numbered rows (else append)
  bool fill = false;             // fill in the fields the input does not give
  int next = 0;                  // append: the next free number
  QHash<double, int> rows;       // replace: the row of each number
};

QHash<double, int> rowsByNumber(dao::Recordset& rs);

InputTarget openInputTarget(frmSz& f, InputRun& run, dao::Recordset& rs) {
  f.datLr.setDatabaseName(f.mklj.isEmpty() ? osx::programFile(qvdata::kDatabaseFile) : f.mklj);
  f.datLr.setRecordSource(f.mbbm);
  f.datLr.Refresh();
  rs = f.datLr.Recordset();
  run.open(f.datLr.Database(), rs);
  InputTarget t;
  t.replace = f.optCz[0].Value();
  t.fill = f.chkZd.Value() == 1;
  t.next = t.replace ? 0 : frmSz::nextNumber(rs);
  if (t.replace) t.rows = rowsByNumber(rs);
  return t;
}

// Lets the window paint (the progress bar moves) while the input runs; user
// input waits until the input is over, as it always did. Called only while
// no batch is open: what runs meanwhile (a timer of another window) may read
// the database, and a write transaction of this thread would block it.
class Painter {
 public:
  Painter() { clock_.start(); }
  void operator()() {
    if (clock_.elapsed() < 40 || !QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    clock_.restart();
  }

 private:
  QElapsedTimer clock_;
};

constexpr qint64 kTrimPixels = 50'000'000;

void trimHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// A picture file read and checked on a worker thread.
struct CheckedFile {
  QByteArray bytes;  // the file as stored (empty when it is converted on its way in)
  QSize size;        // the full picture's size in pixels
  QByteArray thumbnail;
  QString error;     // why the file does not go in; empty when it does
};

CheckedFile checkFile(const QString& path, bool convert) {
  CheckedFile c;
  try {
    ui::Picture p;
    if (convert) {
      p = ui::CheckPictureFile(path);
    } else {
      QFile f(path);
      if (!f.exists()) throw rt::RuntimeError(53, QStringLiteral("文件未找到"));
      if (!f.open(QIODevice::ReadOnly)) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
      c.bytes = f.readAll();
      if (f.error() != QFileDevice::NoError) throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
      p = ui::CheckPicture(c.bytes);
    }
    c.size = p.fullPixelSize();
    c.thumbnail = ui::MakeThumbnail(p);
  } catch (const std::exception& e) {
    c.bytes.clear();
    c.error = errorText(e);
  }
  // The small decode of a large picture is tens of MB; each worker thread's
  // heap would keep that much after it, so it goes back to the system.
  if (qint64(c.size.width()) * c.size.height() >= kTrimPixels) trimHeap();
  return c;
}

// The rows of a table by 序号: the position of the first row of each number,
// in the table's order (what a search from the first row finds).
QHash<double, int> rowsByNumber(dao::Recordset& rs) {
  QHash<double, int> rows;
  if (rs.RecordCount() == 0) return rows;
  rs.MoveFirst();
  while (!rs.EOF()) {
    const rt::Variant v = rs(qvdata::album::kNumber).Value();
    if (!v.isNull() && !rows.contains(v.toDouble())) rows.insert(v.toDouble(), rs.AbsolutePosition());
    rs.MoveNext();
  }
  return rows;
}

}  // namespace

QString frmSz::joinPath(const QString& name) const {
  return dqml.endsWith(QLatin1Char('/')) ? dqml + name : dqml + QLatin1Char('/') + name;
}

bool frmSz::zhjy(const QString& name) {
  const int p = name.indexOf(QLatin1Char('.'));
  if (p <= 0) return false;
  bool ok = false;
  name.left(p).trimmed().toDouble(&ok);
  return ok;
}

int frmSz::nextNumber(dao::Recordset& rs) {
  // One above the highest number: after a renumbering by date the last row
  // of the table is not the highest, and its number + 1 would repeat one.
  double top = 0;
  if (rs.RecordCount() == 0) return 1;
  rs.MoveFirst();
  while (!rs.EOF()) {
    const rt::Variant v = rs(qvdata::album::kNumber).Value();
    if (!v.isNull()) top = std::max(top, v.toDouble());
    rs.MoveNext();
  }
  return int(top) + 1;
}

// ---- the panel ---------------------------------------------------------------------

void frmSz::mlcl() {
  const int page = sstFz.Tab();
  const bool files = page == 1 && optYl[0].Value();
  const bool folder = page == 3 && optMb[0].Value();
  for (ui::Label* l : {&lbl3, &lbl6, &lblLj, &lbl12, &lbl13, &lbl14}) l->setCaption(QString());
  for (ui::Control* c : {static_cast<ui::Control*>(&lbl11), static_cast<ui::Control*>(&lbl12),
                         static_cast<ui::Control*>(&lbl13), static_cast<ui::Control*>(&lbl14),
                         static_cast<ui::Control*>(&fraLy), static_cast<ui::Control*>(&fraFs)})
    c->setVisible(page == 1);
  cmdMj.setVisible(folder);
  cmdMs.setVisible(folder);
  dir1.Move(405, 420, 2535, files ? 2610 : 2190);
  txtMl.setVisible(files || folder);
  if (page == 1)
    txtMl.Move(400, 5145, 3495);
  else
    txtMl.Move(400, 2650, 4410);
  if (files)
    fil1.Move(405, 3390, 2565, 1710);
  else
    fil1.Move(405, 2650, 2565, 450);
  fil1.setVisible(!folder);
  fil1.setEnabled(page != 1);
  fil1.setPattern(files || folder ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
  for (int i = 0; i < fil1.ListCount(); ++i)
    if (fil1.Selected(i)) fil1.setSelected(i, false);
  lblB0.setVisible(files);
  lblB1[0].setVisible(files);
  lbl7.setVisible(page == 3);
  lblB1[1].setCaption(QStringLiteral("      请选择确定图片") +
                      (page == 1 ? QStringLiteral("来源路径") : QStringLiteral("保存路径")));
  if (page == 1)
    lblB1[0].setCaption(optYl[0].Value() ? QStringLiteral("        请选择文件") : QStringLiteral("      请设置来源数据表"));
  else
    lblB1[0].setCaption(QStringLiteral("      请设置目标数据表"));
  cmdMq.setVisible(folder);
  cmdMx.setVisible(folder);
  cxdy();
  lstSb.setVisible(false);
  lbl10.setVisible(false);
  for (ui::Control* c : {static_cast<ui::Control*>(&chkZd), static_cast<ui::Control*>(&cmdQx),
                         static_cast<ui::Control*>(&cmdLr), static_cast<ui::Control*>(&cmdCk[1])})
    c->setVisible(files);
  cmdQ1.setVisible(page == 1);
  // An export leaves the path box locked; a new source or target opens it
  // again, or the file list would ignore every choice from now on.
  txtMl.setEnabled(true);
  txtMl.setText(QString());
  cmdQx.setCaption(files || folder ? QStringLiteral("选择全部") : QStringLiteral("全部对应"));
  cmdLr.setCaption(files || folder ? QStringLiteral("录入图册") : QStringLiteral("对应完成"));
  cmdQx.setEnabled(false);
  cmdLr.setEnabled(false);
}

void frmSz::cxdy() {
  for (int i = 0; i <= 20; ++i) {
    if (!lblMb.exists(i)) continue;
    lblMb[i].setVisible(false);
    if (i > 0) {
      ui::ResumeNext([&] { lblMb.Unload(i); });
      ui::ResumeNext([&] { txtYb.Unload(i); });
    }
  }
  txtYb[0].setText(QString());
  txtYb[0].setForeColor(0);
  txtYb[0].setVisible(false);
  lbl8.setVisible(false);
  lbl9.setVisible(false);
}

void frmSz::txtMl_Change() {
  const bool has = !txtMl.Text().isEmpty();
  if (has && optYl[0].Value() && !fraCk.Visible()) {
    cmdMj.setEnabled(true);
    cmdMs.setEnabled(true);
  }
  cmdMq.setEnabled(has);
  if (has) czbz = 3;
}

void frmSz::optYl_Click(int) {
  mlcl();
  fil1.setPattern(optYl[0].Value() ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
  cmdQx.setEnabled(false);
  dir1.setEnabled(true);
  drv1.setEnabled(true);
  fil1.setEnabled((optYl[0].Value() || optYl[1].Value()) && (optCz[0].Value() || optCz[1].Value()));
  fraFs.setEnabled(true);
  cmdQ1.setEnabled(true);
  if (optYl[1].Value()) lblGy.setVisible(false);
  czbz = optYl[1].Value() ? 1 : 11;
}

void frmSz::optCz_Click(int) {
  fil1.setEnabled((optYl[0].Value() || optYl[1].Value()) && (optCz[0].Value() || optCz[1].Value()));
  for (int i = 0; i < fil1.ListCount(); ++i)
    if (fil1.Selected(i)) fil1.setSelected(i, false);
  xzsl = 0;
  txtMl.setText(QString());
  cmdLr.setEnabled(false);
  cmdQx.setEnabled(optYl[0].Value() && fil1.ListCount() > 0);
  if (optYl[0].Value() && optCz[0].Value()) {
    for (int i = 0; i < fil1.ListCount(); ++i) {
      if (!zhjy(fil1.List(i))) {
        cmdQx.setEnabled(false);
        break;
      }
    }
  }
  czbz = optYl[1].Value() ? 2 : 12;
  czts(11);
}

void frmSz::drv1_Change() {
  if (sstFz.Tab() == 1) cmdQx.setEnabled(optYl[0].Value());
  ui::ResumeNext([&] {
    dir1.setPath(drv1.Drive());
    fil1.setPath(dir1.Path());
    dqml = fil1.Path();
  });
}

void frmSz::dir1_Change() {
  ui::ResumeNext([&] { fil1.setPath(dir1.Path()); });
  if (sstFz.Tab() == 3)
    fil1.setEnabled(true);
  else
    fil1.setEnabled((optYl[0].Value() || optYl[1].Value()) && (optCz[0].Value() || optCz[1].Value()));
  dqml = dir1.Path();
  lstSb.Clear();
  if (sstFz.Tab() == 1) {
    fil1.setPattern(optYl[0].Value() ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
    tpwj.clear();
    txtMl.setText(QString());
    ui::ResumeNext([&] { optCz_Click(optCz[0].Value() ? 0 : 1); });
  } else if (sstFz.Tab() == 3) {
    fil1.setPattern(optMb[0].Value() ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
    txtMl.setText(dir1.Path());
    cmdMj.setCaption(QStringLiteral("新建文件夹"));
    txtJm.setText(QString());
    txtJm.setVisible(false);
    lblJm.setVisible(false);
  }
}

void frmSz::dir1_Click() {
  if (sstFz.Tab() == 3)
    fil1.setEnabled(true);
  else
    fil1.setEnabled((optYl[0].Value() || optYl[1].Value()) && (optCz[0].Value() || optCz[1].Value()));
  fil1.setPath(dir1.Path());
  dqml = dir1.Path();
  if (sstFz.Tab() == 1) {
    fil1.setPattern(optYl[0].Value() ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
    lstBh.Clear();
    lstBh.setVisible(false);
  } else if (sstFz.Tab() == 3) {
    fil1.setPattern(optMb[0].Value() ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
    txtMl.setText(dir1.Path());
  }
}

void frmSz::fil1_PathChange() {
  ui::ResumeNext([&] { drv1.setDrive(fil1.Path()); });
  ui::ResumeNext([&] { dir1.setPath(fil1.Path()); });
  if (fil1.Enabled() && fil1.ListCount() > 1) {
    cmdQ1.setEnabled(true);
    cmdQx.setEnabled(true);
  }
  if (optYl[0].Value() && fil1.ListCount() > 0) {
    lblGy.setCaption(QStringLiteral("该文件夹（目录）共有图片") + QString::number(fil1.ListCount()) + QStringLiteral("张"));
    lblGy.setVisible(true);
  } else {
    lblGy.setVisible(false);
  }
  if (sstFz.Tab() == 1 && (optCz[0].Value() || optCz[1].Value())) optCz_Click(optCz[0].Value() ? 0 : 1);
}

void frmSz::fil1_Click() {
  const int page = sstFz.Tab();
  QString current;
  ui::ResumeNext([&] { current = fil1.List(fil1.ListIndex()); });
  if (!current.isEmpty()) tpwj = joinPath(current);
  xzsl = 0;
  QString list;
  for (int i = 0; i < fil1.ListCount(); ++i) {
    if (!fil1.Selected(i)) continue;
    if (!list.isEmpty()) list += QLatin1Char(';');
    list += fil1.List(i);
    ++xzsl;
  }
  if (!txtMl.Enabled()) return;
  if (xzsl == 0) {
    txtMl.setText(QString());
  } else {
    const QString shown = wzcd(list) > 66 ? list.left(33) + QStringLiteral("...\n") + list.right(30) : list;
    txtMl.setText(shown + (xzsl == 1 ? QString() : QStringLiteral("等共") + QString::number(xzsl) + QStringLiteral("条")));
  }
  if (page == 1 && optYl[0].Value()) {
    if (optCz[0].Value() && !current.isEmpty() && !zhjy(current) && fil1.Selected(fil1.ListIndex())) {
      fil1.setSelected(fil1.ListIndex(), false);
      if (!txtMl.Text().isEmpty()) {
        ui::MsgBox(QStringLiteral("文件名不能转换为序号，无法替换！"), ui::vbInformation | ui::vbOKOnly, kTitle);
        txtMl.setText(QString());
      }
      return;
    }
    tsnr = QStringLiteral("操作提示：共选中：") + QString::number(xzsl) +
           QStringLiteral("条，按《录入图册》录入，按《取消》返回前步，按Ctrl可再重复选择。");
    lblTs.setCaption(tsnr);
    if (!tpwj.isEmpty()) {
      tply = QStringLiteral("w");
      ui::ResumeNext([&] { chkCk_Click(); });
    }
    ybc = false;
    czbz = 13;
    cmdLr.setEnabled(xzsl > 0);
    cmdCk[1].setEnabled(xzsl == 1);
    return;
  }
  if ((page == 1 && optYl[1].Value()) || (page == 3 && optMb[1].Value())) {
    if (current.isEmpty()) return;
    czts(3);
    ybc = false;
    dyxh = -1;
    syzd.clear();
    dqml = fil1.Path();
    // The album's own file under another name (a hard link) is opened under
    // its own name: SQLite names a write-ahead log and its shared memory
    // after the name a file is opened under, and the program's connections
    // and other programs use the log of kwem.mdb.
    const QString own = osx::programFile(qvdata::kDatabaseFile);
    const QString chosen = osx::SameFile(joinPath(current), own) ? own : joinPath(current);
    if (page == 3) {
      mklj = chosen;
      lbl6.setCaption(QStringLiteral("目标库：") + mklj);
      yklj = own;
    } else {
      yklj = chosen;
      lbl12.setCaption(QStringLiteral("源库：") + yklj);
      mklj = own;
    }
    const QString noTables = listTables(chosen);
    lblB0.setVisible(true);
    lblB1[0].setVisible(true);
    lbl7.setVisible(false);
    lbl10.setCaption(page == 3 ? QStringLiteral("请选择目标数据表") : QStringLiteral("请选择来源数据表"));
    lbl10.setVisible(true);
    lstSb.setVisible(true);
    if (!noTables.isEmpty()) ui::MsgBox(noTables, ui::vbExclamation, kTitle);
    lblLj.setCaption(QString());
    lbl3.setCaption(QString());
    if (xzsl > 1) {
      ui::MsgBox(QStringLiteral("只能选择一个数据库！"), ui::vbInformation | ui::vbOKOnly, kTitle);
      txtMl.setEnabled(false);
      for (int i = 0; i < fil1.ListCount(); ++i)
        if (fil1.Selected(i)) fil1.setSelected(i, false);
      txtMl.setEnabled(true);
      xzsl = 0;
    }
  }
}

// ---- table choice and mapping -------------------------------------------------------

void frmSz::lstSb_Click() {
  const int page = sstFz.Tab();
  const int step = czbz;
  try {
    cxdy();
    lbl8.setVisible(true);
    lbl9.setVisible(true);
    lbl10.setVisible(true);
    lstDy.setVisible(false);
    if (!lstSb.Text().isEmpty()) {
      if (page == 1)
        ybm = lstSb.Text();
      else
        mbbm = lstSb.Text();
    }
    if (page == 3 && mbbm.compare(qvdata::kDemoAlbum, Qt::CaseInsensitive) == 0 &&
        osx::SameFile(mklj, osx::programFile(qvdata::kDatabaseFile))) {
      // The program's own demo album stays as shipped.
      mbbm.clear();
      cxdy();
      ui::MsgBox(QStringLiteral("该表只做演示用，不能录入或编辑！"), ui::vbExclamation | ui::vbOKOnly, kTitle);
      return;
    }
    if (wbk.IsNothing() || ybm.isEmpty() || mbbm.isEmpty()) throw rt::RuntimeError(91, QStringLiteral("no table"));
    const dao::Database& targetDb = page == 1 ? mekTp::sjk : wbk;
    const dao::Database& sourceDb = page == 1 ? wbk : mekTp::sjk;
    const dao::TableDef target = targetDb.TableDefs()(mbbm);
    const dao::TableDef source = sourceDb.TableDefs()(ybm);
    for (int i = 0; i < target.Fields().Count(); ++i) {
      if (i > 0) {
        lblMb.Load(i);
        txtYb.Load(i);
        lblMb[i].setTop(lblMb[i - 1].Top() + 250);
        txtYb[i].setTop(txtYb[i - 1].Top() + 250);
        txtYb[i].setForeColor(0);
      }
      lblMb[i].setCaption(target.Fields()[i].Name() + QStringLiteral("<对应>"));
      lblMb[i].setVisible(true);
      txtYb[i].setVisible(true);
    }
    cmdQx.setEnabled(source.Fields().Count() == target.Fields().Count());
    if (page == 3) {
      lblLj.setTop(5040);
      lblLj.setCaption(QStringLiteral("目标表：") + mbbm);
      lblLj.setVisible(true);
      czbz = 14;
    } else {
      lbl13.setCaption(QStringLiteral("源表：") + ybm);
      czbz = 4;
    }
    lbl3.setCaption(QString());
    chkZd.setVisible(page == 1);
    cmdMx.setVisible(false);
    cmdQx.setCaption(QStringLiteral("全部对应"));
    cmdLr.setCaption(QStringLiteral("对应完成"));
    cmdQx.setVisible(true);
    cmdLr.setVisible(true);
    dywc = false;
    czts(5);
  } catch (const std::exception&) {
    ui::MsgBox(QStringLiteral("本数据表不能用于提供图片数据，请重新选择！"), ui::vbInformation, QStringLiteral("错误提示"));
    ui::ResumeNext([&] { cxdy(); });
    czbz = int16_t(step);
  }
}

void frmSz::txtYb_GotFocus(int Index) {
  if (dywc) return;
  dyxh = int16_t(Index);
  const dao::Database& sourceDb = sstFz.Tab() == 1 ? wbk : mekTp::sjk;
  const dao::TableDef source = sourceDb.TableDefs()(ybm);
  lstDy.Clear();
  for (const dao::FieldDef& f : source.Fields()) lstDy.AddItem(f.Name());
  ui::moveInto(lstDy, picMl);
  const float h = source.Fields().Count() * 180 + 60;
  ui::TextBox& b = txtYb[Index];
  if (b.Top() + h > 5400)
    lstDy.Move(b.Left(), b.Top() - h, b.Width(), h);
  else
    lstDy.Move(b.Left(), b.Top() + 270, b.Width(), h);
  lstDy.ZOrder(0);  // in front of the mapping rows loaded after it
  if (sstFz.Tab() == 1 && Index == 0 && optCz[0].Value())
    ui::MsgBox(QStringLiteral("替换操作时，必须以目标表“序号”为索引字段，") + kLf2 +
                   QStringLiteral("索引字段“序号”在该记录集中具有唯一的值。") + kLf2 +
                   QStringLiteral("所以其对应字段也必须在该记录集中具有唯一值。"),
               ui::vbInformation | ui::vbOKOnly, kTitle);
  lstDy.setVisible(true);
}

void frmSz::txtYb_Change(int Index) {
  ui::TextBox& b = txtYb[Index];
  if (b.Text().isEmpty()) return;
  if (!cmdLr.Enabled()) cmdLr.setEnabled(true);
  const bool input = sstFz.Tab() == 1;
  const dao::TableDef source = (input ? wbk : mekTp::sjk).TableDefs()(ybm);
  const dao::TableDef target = (input ? mekTp::sjk : wbk).TableDefs()(mbbm);
  const QString src = b.Text();
  const QString tgt = lblMb[Index].Caption().section(QLatin1Char('<'), 0, 0);
  // A name that is no field of either table is refused like a type mismatch.
  if (!source.Fields().Contains(src) || !target.Fields().Contains(tgt)) {
    ui::MsgBox(QStringLiteral("两个字段的数据类型不同，不能继续，请重选！"), ui::vbInformation | ui::vbOKOnly, kTitle);
    b.setText(QString());
    return;
  }
  const dao::FieldDef& s = source.Fields()(src);
  const dao::FieldDef& t = target.Fields()(tgt);
  if (s.Type() != t.Type()) {
    ui::MsgBox(QStringLiteral("两个字段的数据类型不同，不能继续，请重选！") + kLf2 + QStringLiteral("(源字段[") + src +
                   QStringLiteral("]类型＝") + QString::number(s.Type()) + QStringLiteral("，(目标字段[") + tgt +
                   QStringLiteral("]类型＝") + QString::number(t.Type()) + QStringLiteral(")"),
               ui::vbInformation | ui::vbOKOnly, kTitle);
    b.setText(QString());
  } else if (s.Size() > t.Size()) {
    if (ui::MsgBox(QStringLiteral("目标表的字段长度小于源表的字段长度，如果继续请按“确定”；否则按“取消”！") + kLf2 +
                       QStringLiteral("(源字段[") + src + QStringLiteral("]长度＝") + QString::number(s.Size()) +
                       QStringLiteral("，(目标字段[") + tgt + QStringLiteral("]长度＝") + QString::number(t.Size()) +
                       QStringLiteral(")"),
                   ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbCancel) {
      b.setText(QString());
      return;
    }
    fil1.setEnabled(false);
  } else {
    fil1.setEnabled(false);
  }
}

void frmSz::lstDy_Click() {
  if (lstDy.ListIndex() < 0 || dyxh < 0 || !txtYb.exists(dyxh)) return;
  const QString name = lstDy.Text();
  ui::ResumeNext([&] { txtYb[dyxh].setText(name); });
  if (dyxh == 0) {
    for (int i = 0; i <= 10; ++i)
      if (txtYb.exists(i)) txtYb[i].setForeColor(0);
    syzd = txtYb[0].Text();
    if (sstFz.Tab() == 3) {
      lbl3.setTop(5265);
      lbl3.setCaption(QStringLiteral("索引字段名：") + syzd);
      lbl3.setVisible(true);
    } else {
      lbl14.setCaption(QStringLiteral("索引字段名：") + syzd);
    }
    txtYb[0].setForeColor(0x0000FF);
  }
  lstDy.setVisible(false);
}

void frmSz::cmdQx_Click() {
  const QString caption = cmdQx.Caption();
  if (caption == QStringLiteral("选择全部")) {
    if (fil1.ListCount() == 0) return;
    setMousePointer(11);
    txtMl.setEnabled(false);
    for (int i = 0; i < fil1.ListCount(); ++i) fil1.setSelected(i, true);
    xzsl = int16_t(fil1.ListCount());
    txtMl.setText(dir1.Path() + QStringLiteral(" (选择全部)共") + QString::number(xzsl) + QStringLiteral("条"));
    czts(8);
    czbz = optYl[1].Value() ? 6 : 13;
    cmdCk[1].setEnabled(false);
    txtMl.setEnabled(true);
    cmdLr.setEnabled(true);
    cmdLr.setCaption(QStringLiteral("录入图册"));
    setMousePointer(0);
    return;
  }
  if (caption == QStringLiteral("全部对应")) {
    lstDy.setVisible(false);
    const bool input = sstFz.Tab() == 1;
    const dao::TableDef source = (input ? wbk : mekTp::sjk).TableDefs()(ybm);
    const dao::TableDef target = (input ? mekTp::sjk : wbk).TableDefs()(mbbm);
    const int n = std::min(source.Fields().Count(), target.Fields().Count());
    for (int i = 0; i < n; ++i) {
      if (source.Fields()[i].Type() != target.Fields()[i].Type()) {
        ui::MsgBox(QStringLiteral("字段类型不对应，无法继续！"), ui::vbQuestion | ui::vbOKOnly, kTitle);
        return;
      }
      txtYb[i].setText(source.Fields()[i].Name());
      txtYb[i].setForeColor(0);
    }
    dyxh = 0;
    for (int i = 0; i <= 10 && txtYb.exists(i); ++i) {
      if (!txtYb[i].Text().isEmpty()) {
        dyzd[i][0] = lblMb[i].Caption().section(QLatin1Char('<'), 0, 0);
        dyzd[i][1] = txtYb[i].Text();
        ++dyxh;
      } else {
        dyzd[i][1].clear();
      }
    }
    syzd = txtYb[0].Text();
    txtYb[0].setForeColor(0x0000FF);
    dywc = true;
    if (sstFz.Tab() == 3) {
      czbz = 15;
      czts(7);
    } else {
      czbz = 5;
      czts(6);
    }
    cmdLr_Click();
    return;
  }
  if (caption == QStringLiteral("全部记录")) {
    dao::Recordset rs = wbk.OpenRecordset(QStringLiteral("SELECT * FROM ") + dao::Bracket(ybm) + QStringLiteral(" ORDER BY ") +
                                          dao::Bracket(syzd));
    lstSu.Clear();
    while (!rs.EOF()) {
      lstSu.AddItem(text(rs(syzd).Value()));
      rs.MoveNext();
    }
    tsnr = QStringLiteral("操作提示：按“录入图片”开始录入；按“撤消”，撤消刚才的选择。");
    lblTs.setCaption(tsnr);
    cmdLr.setEnabled(true);
    czbz = 6;
  }
}

void frmSz::cmdQ1_Click() {
  lstDy.setVisible(false);
  auto deselectAll = [&] {
    txtMl.setEnabled(false);
    for (int i = 0; i < fil1.ListCount(); ++i)
      if (fil1.Selected(i)) fil1.setSelected(i, false);
    txtMl.setEnabled(true);
  };
  switch (czbz) {
    case 0:
      cmdQ1.setEnabled(false);
      ybc = true;
      czts(1);
      break;
    case 1:
      optYl[0].setValue(false);
      optYl[1].setValue(false);
      czbz = 0;
      czts(1);
      break;
    case 2:
      optCz[0].setValue(false);
      optCz[1].setValue(false);
      fraFs.setEnabled(false);
      lbl12.setCaption(QString());
      czbz = 1;
      czts(1);
      break;
    case 3:
      deselectAll();
      for (ui::Control* c : {static_cast<ui::Control*>(&lblB0), static_cast<ui::Control*>(&lblB1[0]),
                             static_cast<ui::Control*>(&lstSb), static_cast<ui::Control*>(&lbl10)})
        c->setVisible(false);
      lbl7.setVisible(true);
      lbl13.setCaption(QString());
      czbz = 2;
      czts(11);
      break;
    case 4:
      for (int i = 0; i < lstSb.ListCount(); ++i)
        if (lstSb.Selected(i)) lstSb.setSelected(i, false);
      cxdy();
      chkZd.setVisible(false);
      cmdQx.setVisible(false);
      cmdLr.setVisible(false);
      lbl14.setCaption(QString());
      fil1.setEnabled(true);
      czbz = 3;
      czts(11);
      break;
    case 5: {
      for (int i = 0; i <= 20; ++i)
        if (txtYb.exists(i)) txtYb[i].setText(QString());
      syzd.clear();
      lbl3.setCaption(QString());
      cmdLr.setEnabled(false);
      cmdLr.setCaption(QStringLiteral("对应完成"));
      lstSb_Click();
      lstSu.setVisible(false);
      ui::ResumeNext([&] { bhan(); });  // the album is in the grid again
      ui::ResumeNext([&] {
        datBj.setDatabaseName(mklj);
        bindAlbum(QStringLiteral("SELECT * FROM ") + mbbm + QStringLiteral(" ORDER BY [序号]"));
      });
      msgBm.Move(5180, 1320, 4100, 3525);
      lblMk.setCaption(QStringLiteral("目 标 数 据 库 表"));
      lblMk.setLeft(5750);
      cmdCk[0].setTop(990);
      int n = 0;
      ui::ResumeNext([&] { n = datBj.Recordset().RecordCount(); });
      lblJl.setCaption(QStringLiteral("表 [") + cboBm.Text() + QStringLiteral("] 共有记录：") + QString::number(n) +
                       QStringLiteral(" 条"));
      cmdQx.setCaption(QStringLiteral("全部对应"));
      cmdQx.setEnabled(true);
      lbl14.setCaption(QString());
      for (int i = 0; i <= 20; ++i)
        if (txtYb.exists(i)) txtYb[i].setText(QString());
      syzd.clear();
      dywc = false;
      cmdLr.setCaption(QStringLiteral("对应完成"));
      cmdLr.setEnabled(false);
      czbz = 4;
      czts(5);
      break;
    }
    case 6:
      lstSu.Clear();
      czbz = 5;
      czts(6);
      break;
    case 11:
      for (ui::Control* c : {static_cast<ui::Control*>(&lblB0), static_cast<ui::Control*>(&lblB1[0]),
                             static_cast<ui::Control*>(&fil1), static_cast<ui::Control*>(&txtMl),
                             static_cast<ui::Control*>(&chkZd), static_cast<ui::Control*>(&cmdQx),
                             static_cast<ui::Control*>(&cmdLr), static_cast<ui::Control*>(&cmdCk[1])})
        c->setVisible(false);
      lbl7.setVisible(true);
      optYl[0].setValue(false);
      czbz = 0;
      czts(1);
      break;
    case 12:
      optCz[0].setValue(false);
      optCz[1].setValue(false);
      czbz = 11;
      czts(1);
      break;
    case 13:
      deselectAll();
      txtMl.setText(QString());
      cmdLr.setEnabled(false);
      czbz = 12;
      czts(11);
      break;
    default:
      break;
  }
  if (czbz == 0 || czbz == 1 || czbz == 11) dywc = false;
}

// ---- the input run ---------------------------------------------------------------------

void frmSz::cmdLr_Click() {
  if (cboBm.Text().isEmpty() || xzbm.isEmpty()) {
    ui::MsgBox(QStringLiteral("请先选择要录入的图册，然后才能继续！"), ui::vbInformation | ui::vbOKOnly, kTitle);
    return;
  }
  // The demo album takes no pictures, also when it was chosen after the files.
  if (sstFz.Tab() == 1 && xzbm.compare(qvdata::kDemoAlbum, Qt::CaseInsensitive) == 0) {
    ui::MsgBox(QStringLiteral("该表只做演示用，不能录入或编辑！"), ui::vbExclamation | ui::vbOKOnly, kTitle);
    return;
  }
  const bool replace = optCz[0].Value();
  const QString mode = replace ? QStringLiteral("替换") : QStringLiteral("追加");
  QString summary;
  if (optYl[0].Value()) {
    const QString current = fil1.ListIndex() >= 0 ? fil1.List(fil1.ListIndex()) : QString();
    summary = QStringLiteral("（从文件[") + current + (replace ? QStringLiteral("]替换") : QStringLiteral("]追加")) +
              QStringLiteral("到本图册 ") + (replace ? QStringLiteral("序号＝") + current.left(current.size() - 4) : QString()) +
              QStringLiteral("）") + kLf2 +
              (xzsl > 1 ? QStringLiteral("    等共") + QString::number(xzsl) + QStringLiteral("条") : QString());
  } else {
    summary = QStringLiteral("（从数据库[") + (wbk.IsNothing() ? QString() : wbk.Name()) + QStringLiteral("] 表[") + ybm +
              QStringLiteral("]") + kLf2 + mode + QStringLiteral("到本图册") +
              (replace ? QStringLiteral(" 索引为：[") + syzd + QStringLiteral("]") : QString()) + QStringLiteral(" 共") +
              QString::number(lstSu.ListCount()) + QStringLiteral("条）");
  }
  const QString caption = cmdLr.Caption();
  if (caption == QStringLiteral("录入图册")) {
    if (ui::MsgBox(QStringLiteral("将所选的图片") + mode + QStringLiteral("本图册(") + cboBm.Text() + QStringLiteral(")吗？") +
                       kLf2 + QStringLiteral("如果录入，按《确定》；否则按《取消》。") + kLf2 + summary,
                   ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
      return;
    lrtc();
    int n = 0;
    ui::ResumeNext([&] { n = datBj.Recordset().RecordCount(); });
    lblJl.setCaption(QStringLiteral("表 [") + cboBm.Text() + QStringLiteral("] 共有记录：") + QString::number(n) +
                     QStringLiteral(" 条"));
    return;
  }
  if (caption == QStringLiteral("关闭本框")) {
    picMl.setVisible(false);
    tsnr = QStringLiteral("操作提示：接受图片的数据表已经设定，请按“按默认文件名转成文件”或“复制”或“移动”按钮进行相应操作。");
    lblTs.setCaption(tsnr);
    bsxz(false);
    czbz = 16;
    return;
  }
  // 对应完成
  if (txtYb[0].Text().isEmpty()) {
    ui::MsgBox(QStringLiteral("如果由数据库以“替换”方式录入图片，必须设置“序号”的对应字段。"), ui::vbInformation | ui::vbOKOnly,
               kTitle);
    return;
  }
  int mapped = 0;
  for (int i = 0; i <= 10 && txtYb.exists(i) && lblMb[i].Visible(); ++i) {
    dyzd[i][0] = lblMb[i].Caption().section(QLatin1Char('<'), 0, 0);
    dyzd[i][1] = txtYb[i].Text();
    if (!dyzd[i][1].isEmpty()) ++mapped;
  }
  for (int i = 0; i <= 10; ++i)
    if (!txtYb.exists(i) || !lblMb[i].Visible()) dyzd[i][0].clear(), dyzd[i][1].clear();
  dyxh = int16_t(mapped);
  syzd = txtYb[0].Text();
  if (mapped == 1 &&
      ui::MsgBox(QStringLiteral("只选择了一个对应字段，可能会造成数据不全。") + kLf2 +
                     QStringLiteral("如果继续，请按《确定》；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbCancel)
    return;
  if (sstFz.Tab() == 3) {
    czts(7);
    cmdLr.setCaption(QStringLiteral("关闭本框"));
    cmdLr.setEnabled(true);
    cmdQx.setEnabled(false);
    cmdFz.setEnabled(true);
    cmdYd.setEnabled(true);
    czbz = 15;
    return;
  }
  dywc = true;
  cmdLr.setEnabled(false);
  lstSu.Clear();
  lstSu.setVisible(true);
  // The list takes the place of the code buttons while the grid shows the
  // source table: they filter the album, which is not shown then.
  ui::ResumeNext([&] { ycbh(); });
  ui::ResumeNext([&] {
    datBj.setDatabaseName(yklj);
    bindAlbum(QStringLiteral("SELECT * FROM ") + dao::Bracket(ybm) + QStringLiteral(" ORDER BY [序号]"));
  });
  msgBm.Move(5180, 990, 4100, 3855);
  lblMk.setCaption(QStringLiteral("在下表选择源表中要复制的记录"));
  lblMk.setLeft(5250);
  cmdCk[0].setTop(670);
  lblJl.setCaption(QStringLiteral("已选择的源表中要复制的记录的“") + syzd + QStringLiteral("”"));
  cmdQx.setCaption(QStringLiteral("全部记录"));
  cmdQx.setEnabled(true);
  cmdQx.setVisible(true);
  cmdLr.setCaption(QStringLiteral("录入图册"));
  cmdLr.setEnabled(lstSu.ListCount() > 0);
  czbz = 5;
  czts(6);
}

void frmSz::lrtc() {
  prg2.Move(5000, 50, 2000);
  sstFz.moveToTab(prg2, 1);
  prg2.setMin(0);
  prg2.setMax(100);
  prg2.setValue(0);
  prg2.setVisible(true);
  cmdQx.setEnabled(false);
  cmdLr.setEnabled(false);
  cmdQ1.setEnabled(false);
  int count = 0;
  lrzz = false;
  ui::ResumeNext([&] { count = optYl[0].Value() ? wjlr() : sklr(); });
  prg2.setVisible(false);
  sstFz.moveToTab(prg2, 2);
  ui::ResumeNext([&] {
    datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
    bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]"));
  });
  if (!lrzz)  // a stopped input has said how many pictures it stored
    ui::MsgBox(QStringLiteral("图片录入完成！  共录入：") + QString::number(count) + QStringLiteral("张"),
               ui::vbExclamation | ui::vbOKOnly, kTitle);
  msgBm.Move(5435, 1320, 3745, 3555);
  cmdCk[0].setTop(990);
  lblMk.setCaption(QStringLiteral("目 标 数 据 库 表"));
  cmdQx.setEnabled(false);
  cmdLr.setEnabled(false);
  if (lstSu.Visible()) {
    lstSu.setVisible(false);
    ui::ResumeNext([&] { bhan(); });  // the album is in the grid again
  }
  cmdQx.setCaption(QStringLiteral("选择全部"));
  tsnr = QStringLiteral("操作提示：图片录入完成。要继续录入，请选择“图片来源”重新开始。");
  lblTs.setCaption(tsnr);
  ybc = true;
}

int frmSz::wjlr() {
  InputRun run(lrzz);
  dao::Recordset rs;
  // What a failure that escapes the steps below stops the run with.
  const QString* failing = &kAlbumUnreadable;
  try {
    // The album's rows on a connection of their own; each picture goes in with
    // its row in one update, so a failure leaves the row as it was.
    auto [replace, fill, next, rows] = openInputTarget(*this, run, rs);

    struct Entry {
      int index;
      QString name;
      QString path;
      int row = -1;  // replace: the row the file's number names (-1: none)
      bool convert = false;
    };
    QList<Entry> entries;
    const int n = fil1.ListCount();
    for (int i = 0; i < n; ++i) {
      if (!fil1.Selected(i)) continue;
      Entry e{i, fil1.List(i), joinPath(fil1.List(i))};
      if (replace) e.row = rows.value(rt::Val(e.name.left(e.name.indexOf(QLatin1Char('.')))), -1);
      e.convert = e.path.right(3) == QStringLiteral("bmp");  // bctp stores it as JPEG
      entries << e;
    }

    InOrder<CheckedFile> checks(workerCount(), workerCount() + 2);
    qsizetype queued = 0;
    auto readAhead = [&] {
      for (; queued < entries.size(); ++queued) {
        const Entry& e = entries[queued];
        if (replace && e.row < 0) continue;
        const qint64 bytes = QFileInfo(e.path).size();
        if (!checks.hasRoom(bytes)) break;
        checks.push([path = e.path, convert = e.convert] { return checkFile(path, convert); }, bytes);
      }
    };
    failing = &kRunFailed;
    Painter paint;
    Batches& batches = run.batches;
    int& stored = run.stored;
    const std::function<void()> idle = [&] {
      if (!batches.isOpen()) paint();
    };
    QStringList unmatched;
    for (const Entry& e : entries) {
      const auto progress = [&] {
        prg2.setValue(n > 1 ? float(e.index) / float(n - 1) * 100 : 100);
        if (!batches.isOpen()) paint();
      };
      if (replace && e.row < 0) {
        unmatched << e.name;
        progress();
        continue;
      }
      readAhead();
      try {
        // Waiting for the check happens outside a transaction, with the window painted.
        if (!checks.frontReady() && batches.old()) stored += batches.commit();
      } catch (const std::exception& ex) {
        return run.stop(kWriteFailed, ex);
      }
      CheckedFile c = checks.take(idle);
      readAhead();
      QString failure = c.error;
      if (failure.isEmpty()) {
        try {
          batches.begin();
          if (replace) {
            rs.SetAbsolutePosition(e.row);
            rs.Edit();
          } else {
            rs.AddNew();
            rs(qvdata::album::kNumber) = rt::Variant(int32_t(next));
          }
          if (fill) {
            rs(qvdata::album::kCodes) = rt::Variant(QStringLiteral(" "));
            rs(qvdata::album::kSize) = kilobytes(osx::FileLen(e.path));
            rs(qvdata::album::kDate) = rt::Variant(osx::FileDateTime(e.path));
            dao::Field& pixels = rs(qvdata::album::kPixels);
            QString text = QString::number(c.size.width()) + QStringLiteral(" * ") + QString::number(c.size.height());
            if (text.size() > pixels.Size())  // "20000 * 10000": without the blanks it fits
              text = QString::number(c.size.width()) + QStringLiteral("*") + QString::number(c.size.height());
            pixels = rt::Variant(text);
          }
          dao::Field& picture = rs(qvdata::album::kPicture);
          if (e.convert)
            bctp(e.path, rs, QStringLiteral("j"));
          else
            picture.AppendChunk(c.bytes);
          picture.SetThumbnail(c.thumbnail);
          rs.Update();
          batches.written(e.convert ? QFileInfo(e.path).size() : c.bytes.size());
          if (!replace) ++next;
        } catch (const std::exception& ex) {
          if (isWriteFailure(ex)) return run.stop(kWriteFailed, ex);
          ui::ResumeNext([&] { rs.CancelUpdate(); });
          failure = errorText(ex);
        }
      }
      c = CheckedFile();
      // this file is left out on a failure; the others go on
      if (!run.settle(failure, QStringLiteral("图片文件[") + e.name + QStringLiteral("]没有录入：") + failure))
        return stored;
      progress();
    }
    if (!run.finish()) return stored;
    if (!unmatched.isEmpty())
      ui::MsgBox(QStringLiteral("本目标表无下列对应序号：") + kLf2 + unmatched.join(QLatin1Char(',')) + kLf2 +
                     QStringLiteral("这些文件没有替换！"),
                 ui::vbInformation | ui::vbOKOnly, kTitle);
    return stored;
  } catch (const std::exception& e) {
    return run.stop(*failing, e);
  }
}

namespace {

// A source row read for the input from another database, and what the check
// of its picture found.
struct SourceRecord {
  QString key;
  int row = -1;                // replace: the target row
  std::vector<rt::Variant> values;  // per target field: the mapped source value (Null: none)
  int picture = -1;            // the target's picture field when it takes a source value
  bool measure = false;        // the completion measures the source row's picture
  QByteArray measured;         // that picture
  // the check, on a worker thread
  QString error;               // the mapped picture is no picture
  QByteArray thumbnail;
  QSize size;                  // of the measured picture; invalid when it is none
};

void checkRecord(SourceRecord& r) {
  ui::Picture checked;
  if (r.picture >= 0) {
    try {
      checked = ui::CheckPicture(r.values[r.picture].toBytes());
      r.thumbnail = ui::MakeThumbnail(checked);
    } catch (const std::exception& e) {
      r.error = errorText(e);
      return;
    }
  }
  if (!r.measure) return;
  if (!checked.isEmpty() && r.values[r.picture].toBytes() == r.measured) {
    r.size = checked.fullPixelSize();
    return;
  }
  try {
    r.size = ui::CheckPicture(r.measured).fullPixelSize();
  } catch (const std::exception&) {
    // no size: 规格 stays as it is
  }
}

// The source database read in short read transactions, so that a record is
// read whole and of one moment while other programs write the file between
// transactions. Consecutive reads share one for at most kReadHoldMs (taking
// the file's lock for each of many small records would slow the run); it
// ends with its group of reads, before anything else the run does (waiting
// for a check, a commit, painting, a message), so another program waits for
// the source no longer than that.
class SourceReads {
 public:
  // needed: false while the source's own connection reads it in a write
  // transaction (the album's own file inside a batch); beforeGroup: runs
  // before each group of reads.
  SourceReads(const dao::Database& db, std::function<bool()> needed, std::function<void()> beforeGroup)
      : db_(db), needed_(std::move(needed)), beforeGroup_(std::move(beforeGroup)) {}
  ~SourceReads() { end(); }
  SourceReads(const SourceReads&) = delete;
  SourceReads& operator=(const SourceReads&) = delete;

  // Before each read: the transaction it belongs to. The lock is taken by
  // the first read of a transaction, which may have waited for it: the hold
  // is timed from the read after it.
  void next() {
    if (open_ && first_) {
      first_ = false;
      clock_.start();
    }
    if (open_ && clock_.elapsed() < kReadHoldMs) return;
    end();
    if (!needed_()) return;
    db_.BeginRead();
    open_ = true;
    first_ = true;
  }
  void end() {
    if (!open_) return;
    open_ = false;
    ui::ResumeNext([&] { db_.Rollback(); });
  }
  // A group of consecutive reads: the transaction ends with it.
  class Group {
   public:
    explicit Group(SourceReads& reads) : reads_(reads) {
      if (reads_.beforeGroup_) reads_.beforeGroup_();
    }
    ~Group() { reads_.end(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    SourceReads& reads_;
  };

 private:
  dao::Database db_;
  std::function<bool()> needed_;
  std::function<void()> beforeGroup_;
  bool open_ = false;
  bool first_ = false;  // no read yet in the open transaction
  QElapsedTimer clock_;
};

}  // namespace

int frmSz::sklr() {
  InputRun run(lrzz);
  dao::Recordset rs;
  // What a failure that escapes the steps below stops the run with.
  const QString* failing = &kAlbumUnreadable;
  try {
    auto [replace, fill, next, rows] = openInputTarget(*this, run, rs);

    failing = &kSourceUnreadable;
    // The album's own file is read through the connection that writes it:
    // another connection could not read it while a batch of this thread
    // holds the file's lock. The source rows are fixed when the source table
    // is opened, so rows the run adds to it are not read again.
    const bool ownFile = osx::SameFile(yklj, datLr.DatabaseName());
    const dao::Database source = ownFile ? datLr.Database() : dao::OpenDatabase(yklj);
    Batches& batches = run.batches;
    batches.beforeCommit = [this] {
      if (beforeInputStep) beforeInputStep(InputStep::Commit);
    };
    // The album's own file is read inside a batch in the batch's write transaction.
    SourceReads reads(
        source, [&] { return !ownFile || !batches.isOpen(); },
        [this] {
          if (beforeInputStep) beforeInputStep(InputStep::ReadSource);
        });
    // The source table in one pass: where the first row of each key stands.
    dao::Recordset src;
    bool textKey = false;
    bool sourcePicture = false;
    QHash<QString, int> byText;
    QHash<double, int> byNumber;
    {
      SourceReads::Group group(reads);
      reads.next();
      src = source.OpenRecordset(QStringLiteral("SELECT * FROM ") + dao::Bracket(ybm));
      textKey = src.Fields()(syzd).Type() == dao::dbText;
      sourcePicture = src.Fields().IndexOf(qvdata::album::kPicture) >= 0;
      if (src.RecordCount() > 0) src.MoveFirst();
      for (; !src.EOF(); src.MoveNext()) {
        reads.next();
        rt::Variant v;
        try {
          v = src(syzd).Value();
        } catch (const dao::DaoError& e) {
          // deleted by another program since the table was opened: its key
          // is no longer in the source
          if (e.number() != dao::kErrRecordDeleted) throw;
          continue;
        }
        if (v.isNull()) continue;
        if (textKey) {
          const QString k = v.toString().toCaseFolded();
          if (!byText.contains(k)) byText.insert(k, src.AbsolutePosition());
        } else if (!byNumber.contains(v.toDouble())) {
          byNumber.insert(v.toDouble(), src.AbsolutePosition());
        }
      }
    }

    // The mapping by target field: the source field, when there is one.
    const int fields = rs.Fields().Count();
    QStringList from(fields);
    for (int k = 0; k < fields; ++k)
      for (int j = 0; j <= 10; ++j)
        if (dyzd[j][0].compare(rs.Fields(k).Name(), Qt::CaseInsensitive) == 0) from[k] = dyzd[j][1];
    const int pictureField = rs.Fields().IndexOf(qvdata::album::kPicture);

    // A key's source row: its position, -1 when there is none.
    const auto find = [&](const QString& key) {
      return textKey ? byText.value(key.toCaseFolded(), -1) : byNumber.value(rt::Val(key), -1);
    };
    // One source row read on this thread (the database objects stay here),
    // in a group of reads.
    const auto read = [&](const QString& key, int at, SourceRecord& r) {
      reads.next();
      src.SetAbsolutePosition(at);
      r.key = key;
      r.values.assign(fields, rt::Variant::Null());
      for (int k = 0; k < fields; ++k) {
        bool has = false;
        if (!from[k].isEmpty()) {
          dao::Field& f = src(from[k]);
          if (rs.Fields(k).Type() == dao::dbLongBinary) {
            const qint64 size = f.FieldSize();
            if (size > 0) {
              r.values[k] = rt::Variant(f.GetChunk(0, size));
              has = true;
            } else if (!f.Value().isNull()) {
              r.values[k] = rt::Variant(QByteArray());
              has = true;
            }
          } else {
            r.values[k] = f.Value();
            has = !r.values[k].isNull();
          }
        }
        if (has && k == pictureField && !r.values[k].toBytes().isEmpty()) r.picture = k;
        if (!has && fill) r.measure = true;
      }
      if (r.measure && sourcePicture) {
        // the source row's own picture, for its size and length
        dao::Field& f = src(qvdata::album::kPicture);
        r.measured = f.GetChunk(0, f.FieldSize());
      }
    };

    const int n = lstSu.ListCount();
    InOrder<SourceRecord> checks(workerCount(), 64);
    // Keys in the list's order: read ahead (a bounded window) and checked on
    // worker threads while the rows before them are written.
    enum class Key { Read, NoSource, NoTarget, Unreadable };
    struct Pending {
      Key kind;
      QString error;  // Unreadable: why
    };
    std::deque<Pending> keys;
    int queued = 0;
    QStringList unmatched;
    QStringList missing;
    const auto readAhead = [&] {
      if (queued >= n || !checks.wantsMore()) return;
      SourceReads::Group group(reads);
      for (; queued < n && checks.hasRoom(0); ++queued) {
        const QString key = lstSu.List(queued);
        const int at = find(key);
        if (at < 0) {  // no source row: the key is passed over and named at the end
          keys.push_back({Key::NoSource, {}});
          continue;
        }
        int row = -1;
        if (replace) {
          bool numeric = false;
          const double number = key.trimmed().toDouble(&numeric);
          row = numeric ? rows.value(number, -1) : -1;
          if (row < 0) {
            keys.push_back({Key::NoTarget, {}});
            continue;
          }
        }
        auto r = std::make_shared<SourceRecord>();
        // A source row that cannot be read (deleted, a mapped field it lacks)
        // stops the input there; the rows before it go in.
        try {
          read(key, at, *r);
        } catch (const std::exception& e) {
          keys.push_back({Key::Unreadable, errorText(e)});
          queued = n;
          break;
        }
        r->row = row;
        const qint64 bytes = r->measured.size() + (r->picture >= 0 ? r->values[r->picture].toBytes().size() : 0);
        checks.push(
            [r] {
              checkRecord(*r);
              return std::move(*r);
            },
            bytes);
        keys.push_back({Key::Read, {}});
      }
    };
    failing = &kRunFailed;
    Painter paint;
    int& stored = run.stored;
    const std::function<void()> idle = [&] {
      if (!batches.isOpen()) paint();
    };
    const QDateTime today = rt::Now().toDateTime().date().startOfDay();
    // The completion measures pictures in memory; a measuring file an older
    // version left behind goes.
    const QString leftover = osx::programFile(qvdata::kImportPictureFile);
    ui::ResumeNext([&] {
      if (osx::FileExists(leftover)) osx::Kill(leftover);
    });
    for (int i = 0; i < n; ++i) {
      readAhead();
      const Pending pending = keys.front();
      keys.pop_front();
      const auto progress = [&] {
        prg2.setValue(float(i + 1) / float(n) * 100);
        if (!batches.isOpen()) paint();
      };
      if (pending.kind == Key::Unreadable) return run.stop(recordUnreadable(lstSu.List(i)), pending.error);
      if (pending.kind != Key::Read) {
        (pending.kind == Key::NoTarget ? unmatched : missing) << lstSu.List(i);
        progress();
        continue;
      }
      try {
        if (!checks.frontReady() && batches.old()) stored += batches.commit();
      } catch (const std::exception& ex) {
        return run.stop(kWriteFailed, ex);
      }
      if (beforeInputStep) beforeInputStep(InputStep::TakeCheck);
      SourceRecord r = checks.take(idle);
      QString failure = r.error;
      bool counted = false;
      if (failure.isEmpty()) {
        try {
          batches.begin();
          bool keepsPicture = false;
          if (replace) {
            rs.SetAbsolutePosition(r.row);
            keepsPicture = pictureField >= 0 && rs.Fields(pictureField).FieldSize() > 0;
            rs.Edit();
          } else {
            rs.AddNew();
          }
          qint64 written = 0;
          for (int k = 0; k < fields; ++k) {
            dao::Field& target = rs.Fields(k);
            if (!r.values[k].isNull()) {
              if (target.Type() == dao::dbLongBinary) {
                const QByteArray bytes = r.values[k].toBytes();
                if (!bytes.isEmpty()) target.AppendChunk(bytes);
                written += bytes.size();
                if (k == r.picture) {
                  target.SetThumbnail(r.thumbnail);
                  counted = true;
                }
              } else {
                target = r.values[k];
              }
              continue;
            }
            if (!fill) continue;
            const QString& name = target.Name();
            if (name == qvdata::album::kCodes || name == qvdata::album::kRemark) {
              target = rt::Variant(QStringLiteral(" "));
            } else if (name == qvdata::album::kPixels) {
              if (r.size.isValid())
                target = rt::Variant(QString::number(r.size.width()) + QStringLiteral("*") +
                                     QString::number(r.size.height()));
            } else if (name == qvdata::album::kSize) {
              target = kilobytes(r.measured.size());
            } else if (name == qvdata::album::kDate) {
              target = rt::Variant(today);
            }
            // 图片 unmapped: a new row stays without one, a replaced row keeps its own.
          }
          if (pictureField >= 0 && r.values[pictureField].isNull() && keepsPicture) counted = true;
          if (!replace) {
            rs(qvdata::album::kNumber) = rt::Variant(int32_t(next));
            ++next;
          }
          rs.Update();
          batches.written(written, counted ? 1 : 0);
        } catch (const std::exception& ex) {
          if (isWriteFailure(ex)) return run.stop(kWriteFailed, ex);
          ui::ResumeNext([&] { rs.CancelUpdate(); });
          failure = errorText(ex);
        }
      }
      r = SourceRecord();
      if (!run.settle(failure, QStringLiteral("记录[") + lstSu.List(i) + QStringLiteral("]没有录入：") + failure))
        return stored;
      progress();
    }
    if (!run.finish()) return stored;
    ui::ResumeNext([&] { datLr.Refresh(); });
    if (!missing.isEmpty())
      ui::MsgBox(QStringLiteral("源表中下列记录已不存在，没有录入。") + kLf2 + QStringLiteral("[") + syzd +
                     QStringLiteral(" = ") + missing.join(QLatin1Char(',')) + QStringLiteral("]"),
                 ui::vbInformation | ui::vbOKOnly, kTitle);
    if (!unmatched.isEmpty())
      ui::MsgBox(QStringLiteral("目标表中下列序号的对应的记录不存在，没有替换。") + kLf2 + QStringLiteral("[") + syzd +
                     QStringLiteral(" = ") + unmatched.join(QLatin1Char(',')) + QStringLiteral("]"),
                 ui::vbInformation | ui::vbOKOnly, kTitle);
    return stored;
  } catch (const std::exception& e) {
    return run.stop(*failing, e);
  }
}
