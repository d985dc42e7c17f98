// Start-up of the main window, album opening and closing.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/dao/command.h"
#include "platform/dao/tablefill.h"
#include "viewer/pagefill.h"
#include "platform/os/folders.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/colour.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tplock.h"
#include "viewer/tprules.h"

#include <QFileInfo>
#include <QSet>

using ui::ResumeNext;

namespace {

ui::Color colourOf(const rt::Variant& text) {
  auto v = rt::ColorValue(text);
  if (!v) throw rt::RuntimeError(rt::kErrTypeMismatch, QStringLiteral("类型不匹配"));
  return static_cast<ui::Color>(*v);
}

// The menu entry of a table (table names compare without regard to case, as
// the database compares them); -1 when none.
int entryOf(const QStringList& tables, const QString& table) {
  for (int i = 0; i < tables.size(); ++i)
    if (tables[i].compare(table, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// A database file that is there but cannot be used is named with the reason,
// once; the load then goes on without it. A missing file says nothing, and a
// lock that outlasted the wait is reported by the event boundary.
void reportUnusableDatabase(const QString& path, const ui::ErrInfo& error) {
  if (error.Number == 0 || error.Number == dao::kErrLocked || !QFileInfo::exists(path)) return;
  const QString reason = error.Number == dao::kErrUnrecognizedFormat ? QStringLiteral("它不是数据库，或者已经损坏。")
                                                                     : error.Description;
  ResumeNext([&] {
    ui::MsgBox(QStringLiteral("数据库“%1”不能使用：%2").arg(path, reason), ui::vbExclamation,
               QStringLiteral("操作提示"));
  });
}

// The albums whose refused restore has been said in this run of the
// program, by database file and table (lower case): a window shown again
// does not say them again.
QSet<QString>& refusalsSaid() {
  static QSet<QString> said;
  return said;
}

QString refusalKey(const QString& database, const QString& table) {
  return database + QLatin1Char('\n') + table.toLower();
}

}  // namespace

void frmTp::Form_Load() {
  // 1. layout allowance from the system's build number
  ResumeNext([&] {
    mekTp::xpgd = 0;
    if (syi1.OSBuild() == 2600)
      mekTp::xpgd = 120;
    else
      txtD1.setBackColor(BackColor());
  });
  // 2. normal window size
  ResumeNext([&] {
    if (ui::Screen::Width() < 12000) {
      zckd = viewer::roundEven(ui::Screen::Width());
      zcgd = viewer::roundEven(ui::Screen::Height());
    } else {
      zckd = viewer::roundEven(Width());
      zcgd = viewer::roundEven(zckd / 4.0 * 3.0);
    }
  });
  // 3. the working directory is the program folder
  ResumeNext([&] { osx::ChDir(osx::programFolder()); });
  // 4.-7.
  xpm = ui::Screen::Width() < 12000;
  myzs = 1;
  anqd = 1;
  ResumeNext([&] { angd = viewer::roundEven(shpA1.Height() - 810); });
  ResumeNext([&] { txtYh.setText(QStringLiteral("0")); });
  mekTp::dqbm = qvdata::kDemoAlbum;
  // 8. the database
  const QString database = osx::programFile(qvdata::kDatabaseFile);
  ui::ErrInfo unusable;
  if (!ResumeNext([&] { mekTp::sjk = dao::OpenDatabase(database); })) unusable = ui::Err();
  // 9.-10. the settings row and the start-up album
  dao::Recordset sz;
  QString startAlbum = qvdata::kDemoAlbum;
  const bool settingsRead = ResumeNext([&] {
    sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
    sz.MoveFirst();
  });
  if (!settingsRead && unusable.Number == 0 && ui::Err().Number != dao::kErrNoCurrentRecord) unusable = ui::Err();
  reportUnusableDatabase(database, unusable);
  // The program's own database keeps its pictures apart from the rows, with
  // the page grid's thumbnails (an older file gains the hidden tables once).
  // Housekeeping: quiet, brief when the file is locked; what takes longer
  // (reclaiming, moving older albums' pictures into the store) goes on in
  // the background.
  pagePicturesPending_ = !mekTp::sjk.IsNothing();
  bool lockMet = false;
  if (settingsRead) {
    storeCheckPending_ = true;
    lockMet = !checkStore();
    startKeeper();
  }
  ResumeNext([&] {
    const QString current = sz(qvdata::settings::kCurrentAlbum).Value().toString();
    startAlbum = current.isEmpty() ? qvdata::kDemoAlbum : qvdata::kAlbumPrefix + current;
  });
  // 11. display switches (their click handler stores them and sizes the window)
  ResumeNext([&] { chkBq[0].setValue(sz(qvdata::settings::kShowLabels).Value().toBool() ? 1 : 0); });
  ResumeNext([&] { chkBq[1].setValue(sz(qvdata::settings::kFullScreen).Value().toBool() ? 1 : 0); });
  // 12. title and colours
  QString scheme;
  ResumeNext([&] { zbt = sz(qvdata::settings::kTitle).Value().toString(); });
  ResumeNext([&] { scheme = sz(qvdata::settings::kColourScheme).Value().toString(); });
  setCaption(QStringLiteral(" ") + zbt);
  ResumeNext([&] {
    dao::Recordset ys = mekTp::sjk.OpenRecordset(
        QStringLiteral("SELECT * FROM tcys WHERE 序号 = ?"), {rt::Variant(scheme)});
    ResumeNext([&] { setBackColor(colourOf(ys(qvdata::scheme::kWindow).Value())); });
    ResumeNext([&] { shpAb.setBorderColor(colourOf(ys(qvdata::scheme::kOuterFrame).Value())); });
    ResumeNext([&] { shpAb.setFillColor(colourOf(ys(qvdata::scheme::kFill).Value())); });
    ResumeNext([&] { shpA1.setBorderColor(colourOf(ys(qvdata::scheme::kInnerFrame).Value())); });
  });
  // 13. the album menu: one entry per catalogue row, each knowing its table
  ResumeNext([&] {
    dao::Recordset bm = mekTp::sjk.OpenRecordset(qvdata::kCatalogueTable);
    if (bm.RecordCount() == 0) return;
    bm.MoveLast();
    bm.MoveFirst();
    cdbm.clear();
    mnuCd[0].setVisible(true);
    mnuCd[0].setCaption(bm(qvdata::catalogue::kTitle).Value().toString());
    cdbm << bm(qvdata::catalogue::kTableName).Value().toString();
    for (int i = 1; i < bm.RecordCount(); ++i) {
      if (!mnuCd.exists(i)) mnuCd.Load(i);
      bm.MoveNext();
      mnuCd[i].setCaption(bm(qvdata::catalogue::kTitle).Value().toString());
      cdbm << bm(qvdata::catalogue::kTableName).Value().toString();
      mnuCd[i].setVisible(true);
    }
  });
  // 14. the start-up album, found by its table name (storing it for the
  // next start is housekeeping, done with the rest below)
  starting_ = true;
  ResumeNext([&] {
    const int index = entryOf(cdbm, startAlbum);
    dao::Recordset bm = mekTp::sjk.OpenRecordset(
        QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"), {rt::Variant(startAlbum)});
    if (bm.RecordCount() == 0 || index < 0)
      dkxc(30);
    else
      dkxc(index);
  });
  starting_ = false;
  // 16. the main title in the status bar and the banner
  ResumeNext([&] { sta1.Panels(1).setText(zbt); });
  ResumeNext([&] { txtWd.setText(QStringLiteral(" ") + zbt); });
  // 17. the single-picture panel on a window no wider than the design
  ResumeNext([&] {
    if (Width() <= 12000) pic0.Move(1950, 510, Width() - 2130, Height() - 1560);
  });
  // 18. page pictures, filled once from the demo album, and the rest of the
  // housekeeping: done now or, while another program holds the file, once
  // it is free (a lock the store check met is not waited for again now)
  if (lockMet)
    housekeepingTimer_.setEnabled(true);
  else
    housekeeping();
}

void frmTp::Form_Unload(int& Cancel) {
  tmr1.setEnabled(false);
  tmr2.setEnabled(false);
  housekeepingTimer_.setEnabled(false);
  keeper_.reset();
  sta1.HideProgress();
}

void frmTp::startKeeper() {
  dao::StoreKeeper::Events events;
  // moving pictures: a small bar at the status bar's end, its tip saying
  // which album and how far; gone when the keeper is done
  events.progress = [this](const dao::StoreKeeper::Progress& p) {
    if (p.table.isEmpty()) {
      ResumeNext([&] { sta1.HideProgress(); });
      return;
    }
    const float percent = p.total > 0 ? 100.0f * static_cast<float>(p.done) / static_cast<float>(p.total) : 0.0f;
    ResumeNext([&] {
      sta1.ShowProgress(percent, QStringLiteral("整理像册%1 %2/%3").arg(p.table).arg(p.done).arg(p.total));
    });
  };
  // the open album given back its declarations is read again
  events.restored = [this](const QString& table) {
    if (table.compare(mekTp::dqbm, Qt::CaseInsensitive) != 0) return;
    rereadPending_ = true;
    scheduleHousekeeping(0);
  };
  // an album whose declarations its values refuse is said once the window
  // can say it
  events.refused = [this](const dao::StoreKeeper::Refusal& refusal) { refusalMet(refusal); };
  keeperDatabase_ = mekTp::sjk.Name();
  keeper_ = std::make_unique<dao::StoreKeeper>(keeperDatabase_, qvdata::ownTableStatement, std::move(events));
}

void frmTp::refusalMet(const dao::StoreKeeper::Refusal& refusal) {
  // every pass of the keeper meets it again (a locked file, a new start)
  const QString key = refusalKey(keeperDatabase_, refusal.table);
  if (refusalsSaid().contains(key)) return;
  for (const auto& pending : refusalsPending_)
    if (refusalKey(keeperDatabase_, pending.table) == key) return;
  refusalsPending_.push_back(refusal);
  scheduleHousekeeping(0);
}

void frmTp::sayRefusals() {
  // not while the window loads or is hidden, and not over a message box
  // that is up (a command's, or one of these in its own modal loop)
  while (!refusalsPending_.empty() && Visible() && !ui::dialogUp()) {
    const dao::StoreKeeper::Refusal refusal = refusalsPending_.front();
    // the album's title from the catalogue; none (or a catalogue that
    // cannot be read) names the table alone, and a lock leaves it all for
    // the next tick
    QString title;
    bool catalogued = false;
    {
      dao::CommandScope quiet(dao::kHousekeepingWaitMs);
      const bool read = ResumeNext([&] {
        const bool shared = !mekTp::sjk.IsNothing() && mekTp::sjk.Name() == keeperDatabase_;
        dao::Database db = shared ? mekTp::sjk : dao::OpenDatabase(keeperDatabase_);
        dao::Recordset bm = db.OpenRecordset(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"),
                                             {rt::Variant(refusal.table)});
        if (bm.RecordCount() == 0) return;
        title = bm(qvdata::catalogue::kTitle).Value().toString();
        catalogued = true;
      });
      if (!read && ui::Err().Number == dao::kErrLocked) return;
    }
    refusalsPending_.erase(refusalsPending_.begin());
    refusalsSaid().insert(refusalKey(keeperDatabase_, refusal.table));
    const QString album = catalogued ? QStringLiteral("图册《%1》（数据表 %2）").arg(title, refusal.table)
                                     : QStringLiteral("数据表 %1").arg(refusal.table);
    const QString text =
        album + QStringLiteral("的字段类型被其它程序改过。程序要把类型改回来，但那样字段“%1”中会有两条记录的值都是 %2，"
                               "所以这个表保持原样，程序暂时不能显示其中的图片。请修改这两条记录中的一条，"
                               "程序下次启动时会再试。")
                    .arg(refusal.field, refusal.value);
    // a handler of its own: what arrives while the box is up waits, and
    // the window is not destroyed under it
    ui::runHandler([&] { ui::MsgBox(text, ui::vbInformation | ui::vbOKOnly, QStringLiteral("操作提示")); });
    if (!isLoaded()) {
      refusalsPending_.clear();  // the next start meets them again
      return;
    }
  }
}

// ---- housekeeping left for later ---------------------------------------------------

void frmTp::scheduleHousekeeping(int handlersRunning) {
  // Not in the middle of another handler (a message box of a command is
  // up): the album it works on is not replaced under it.
  if (ui::handlerDepth() <= handlersRunning)
    housekeeping();
  else
    housekeepingTimer_.setEnabled(true);
}

void frmTp::housekeeping() {
  // The pieces in turn; the first that meets a lock ends the round (the
  // next would wait for the same lock), so the window waits for one lock at
  // most, a moment.
  [&] {
    if (storeCheckPending_ && !checkStore()) return;
    // the page pictures share the store's rows: filled once the store is checked
    if (!storeCheckPending_ && pagePicturesPending_ && !fillPagePictures()) return;
    if (albumStorePending_ && !storeAlbumQuietly()) return;
    if (rereadPending_) rereadPending_ = !rereadAlbum();
  }();
  sayRefusals();
  const bool pending =
      storeCheckPending_ || pagePicturesPending_ || albumStorePending_ || rereadPending_ || !refusalsPending_.empty();
  if (pending != housekeepingTimer_.Enabled()) housekeepingTimer_.setEnabled(pending);
}

bool frmTp::checkStore() {
  bool locked = false;
  bool done = false;
  ResumeNext([&] { done = mekTp::sjk.UsePictureStore(&locked); });
  if (locked) return false;
  storeCheckPending_ = false;
  // A check that failed otherwise (a full disk, read-only media) is left for
  // the next start, and so are the page pictures, which would share what it
  // should have made.
  if (!done) pagePicturesPending_ = false;
  return true;
}

bool frmTp::fillPagePictures() {
  const dao::TableFill fill = viewer::pagePictureFill();
  // any failure but a lock (no such table) is left for the next start
  bool done = true;
  ResumeNext([&] { done = dao::FillEmptyTable(mekTp::sjk, fill); });
  pagePicturesPending_ = !done;
  return done;
}

bool frmTp::storeAlbumQuietly() {
  dao::CommandScope quiet(dao::kHousekeepingWaitMs);
  // any failure but a lock (no settings row) is left as it is
  if (ResumeNext([&] { storeOpenedAlbum(); }) || ui::Err().Number != dao::kErrLocked) albumStorePending_ = false;
  return !albumStorePending_;
}

bool frmTp::rereadAlbum() {
  if (!tcjl || rowsSql_.isEmpty()) return true;
  // the same statement: the same rows and filter, each field now of its
  // present declaration; the window keeps its page, texts and single picture
  dao::CommandScope quiet(dao::kHousekeepingWaitMs);
  dao::Recordset rows;
  if (!ResumeNext([&] { rows = mekTp::sjk.OpenRecordset(rowsSql_, rowsParams_); }))
    return ui::Err().Number != dao::kErrLocked;
  ResumeNext([&] {
    if (rows.RecordCount() == 0) return;
    if (tcjl.EOF()) {
      rows.MoveLast();
      rows.MoveNext();
    } else if (tcjl.AbsolutePosition() > 0) {
      rows.SetAbsolutePosition(std::min(tcjl.AbsolutePosition(), rows.RecordCount() - 1));
    }
  });
  tcjl = rows;
  // a page shown (not the cover, a single picture or the redraw hint) is
  // drawn again from the rows read now
  if (!pic0.Visible()) ResumeNext([&] { drawPage(false); });
  return true;
}

// ---- album opening -----------------------------------------------------------

void frmTp::dkxc(int Index) {
  if (Index >= 0 && Index < cdbm.size() && mnuCd.exists(Index))
    dkbm(cdbm[Index], mnuCd[Index].Caption(), Index);
  else
    dkbm(qvdata::kDemoAlbum, QString(), -1);
}

void frmTp::dkbm(const QString& table, const QString& title, int menuIndex) {
  dao::Recordset bm = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm"));
  if (bm.RecordCount() == 0) {
    tcbt = title;
    return;
  }
  // the album's catalogue row, by its table name; none (or no album name): the demo album
  QString newTable = qvdata::kDemoAlbum;
  if (qvdata::isAlbumTableName(table)) {
    dao::Recordset row = mekTp::sjk.OpenRecordset(
        QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"), {rt::Variant(table)});
    if (row.RecordCount() > 0) {
      const QString found = row(qvdata::catalogue::kTableName).Value().toString();
      if (qvdata::isAlbumTableName(found)) newTable = found.toLower();
    }
  }
  // open the rows before anything changes, so a refused opening leaves the
  // window as it was (the error is reported by the caller's event boundary)
  const QString rowsSql = QStringLiteral("SELECT * FROM ") + newTable + QStringLiteral(" ORDER BY [序号]");
  dao::Recordset rows = mekTp::sjk.OpenRecordset(rowsSql);
  tcbt = title;

  for (int i = 0; i <= mnuCd.UBound(); ++i)
    if (mnuCd.exists(i)) mnuCd[i].setChecked(false);
  mekTp::dqbm = newTable;
  if (menuIndex >= 0 && mnuCd.exists(menuIndex)) mnuCd[menuIndex].setChecked(true);

  ResumeNext([&] {
    dao::Recordset tb = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tctb WHERE 文件名 = 'ks'"));
    mekTp::zrtp(tb, qvdata::ifpicture::kPicture, imgSy);
  });
  imgSy.setVisible(true);
  anqd = 1;
  txtYh.setText(QStringLiteral("0"));
  shpAn.setVisible(false);

  tcjl = rows;
  rowsSql_ = rowsSql;
  rowsParams_.clear();
  if (tcjl.RecordCount() > 0) {
    tcjl.MoveLast();
    tcjl.MoveFirst();
  }
  // the counts of the opened rows, as a filter run gives them
  jlzs = tcjl.RecordCount();
  zys = viewer::pageCount(jlzs, myzs);
  qswz = 0;
  ztwz = viewer::filterStatus(QString(), QString(), jlzs, zys);

  sta1.Panels(2).setText(tcbt + QStringLiteral("(") + mekTp::dqbm + QStringLiteral(") 共 ") +
                         QString::number(jlzs) + QStringLiteral(" 张"));
  sta1.Panels(3).setText(QStringLiteral("全部"));
  anxs();
  shpAn.setTop(imgAn[0].Top() - 10);
  shpAn.setVisible(true);
  mnuXs.setEnabled(true);
  mnuTg.setEnabled(true);
  button(2).setImage(QStringLiteral("hs"));
  button(2).setToolTipText(QStringLiteral("关闭像册"));

  // the album opened is stored for the next start (written only when it
  // changes: the start reopens the stored one); at the start this is
  // housekeeping, which does not wait for a file another program holds
  albumToStore_ = mekTp::dqbm.mid(2);
  albumStorePending_ = starting_;
  if (!starting_) storeOpenedAlbum();
}

void frmTp::storeOpenedAlbum() {
  dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  sz.MoveFirst();
  if (sz(qvdata::settings::kCurrentAlbum).Value().toString() != albumToStore_) {
    sz.Edit();
    sz(qvdata::settings::kCurrentAlbum) = rt::Variant(albumToStore_);
    sz.Update();
  }
}

void frmTp::mnuCd_Click(int Index) {
  lstLs.setVisible(false);
  dkxc(Index);
}

void frmTp::lstLs_MouseDown(int Button, int Shift, float X, float Y) {
  lstLs.setVisible(false);
}

void frmTp::lstLs_Click() {
  const float L = lstLs.Left();
  const int chosen = lstLs.ListIndex();
  if (chosen < 0) {
    lstLs.setVisible(false);
    return;
  }
  // every choice reads the database: a locked one leaves the boxes as they were
  try {
    viewer::requireUnlocked(mekTp::sjk);
  } catch (...) {
    lstLs.setVisible(false);
    throw;
  }
  if (L < 2900) {
    // the album list: each entry knows its table
    lstLs.setVisible(false);  // closed also when the database refuses the album
    if (chosen < lsbm.size()) {
      const QString table = lsbm[chosen];
      const QString title = lstLs.List(chosen).trimmed().remove(QLatin1Char(' '));
      dkbm(table, chosen < lsbt.size() ? lsbt[chosen] : title, entryOf(cdbm, table));
      button(2).setImage(QStringLiteral("hs"));
      button(2).setToolTipText(QStringLiteral("合上像册"));
    }
  } else if (L > 3000 && L <= 4200) {
    lstLs.setVisible(false);
    const QString text = lstLs.List(chosen);
    txtXh.setText(text);
    if (text != QStringLiteral("序号任意")) {
      txtXh.setWidth(950);
      txtXx.setVisible(true);
      txtXx.SetFocus();
    } else {
      txtXh.setWidth(825);
      txtXx.setVisible(false);
    }
  } else if (L > 4200) {
    txtLs.setText(lstLs.List(chosen));
    txtLs.SetFocus();
  }
  lstLs.setVisible(false);
}

void frmTp::mnuTg_Click() {
  viewer::requireUnlocked(mekTp::sjk);
  albumStorePending_ = false;  // the album closed is what is stored
  tcjl.Close();
  mekTp::dqbm = qvdata::kDemoAlbum;
  ResumeNext([&] { anxs(); });
  pic0.setVisible(true);
  dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  sz.MoveFirst();
  mekTp::zrtp(sz, qvdata::settings::kCover, img0);
  sz.Edit();
  sz(qvdata::settings::kCurrentAlbum) = rt::Variant(QString());
  sz.Update();
  for (int i = 0; i <= mnuCd.UBound(); ++i)
    if (mnuCd.exists(i)) mnuCd[i].setChecked(false);
  mnuXs.setEnabled(false);
  mnuTg.setEnabled(false);
  button(2).setImage(QStringLiteral("dk"));
  button(2).setToolTipText(QStringLiteral("打开像册"));
  sta1.Panels(2).setText(QStringLiteral("未打开图册"));
  sta1.Panels(3).setText(QString());
}
