// Start-up of the main window, album opening and closing.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/os/folders.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/colour.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tplock.h"
#include "viewer/tprules.h"

#include <QFileInfo>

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
  if (settingsRead) {
    ResumeNext([&] { mekTp::sjk.UsePictureStore(); });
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
  // 14. the start-up album, found by its table name
  ResumeNext([&] {
    const int index = entryOf(cdbm, startAlbum);
    dao::Recordset bm = mekTp::sjk.OpenRecordset(
        QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"), {rt::Variant(startAlbum)});
    if (bm.RecordCount() == 0 || index < 0)
      dkxc(30);
    else
      dkxc(index);
  });
  // 16. the main title in the status bar and the banner
  ResumeNext([&] { sta1.Panels(1).setText(zbt); });
  ResumeNext([&] { txtWd.setText(QStringLiteral(" ") + zbt); });
  // 17. the single-picture panel on a window no wider than the design
  ResumeNext([&] {
    if (Width() <= 12000) pic0.Move(1950, 510, Width() - 2130, Height() - 1560);
  });
  // 18. page pictures, filled once from the demo album
  ResumeNext([&] {
    dao::Recordset pm = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM pmtp ORDER BY [序号]"));
    if (pm.RecordCount() > 0) return;
    dao::Recordset src = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tc00 WHERE 序号 > 16"));
    if (src.RecordCount() == 0) return;
    src.MoveLast();
    src.MoveFirst();
    const int n = src.RecordCount();
    for (int i = 1; i <= n; ++i) {
      ResumeNext([&] {
        pm.AddNew();
        pm(qvdata::pagepicture::kNumber) = rt::Variant(static_cast<int32_t>(i));
        pm(qvdata::pagepicture::kPixels) = src(qvdata::album::kPixels).Value();
        pm(qvdata::pagepicture::kPicture) = src(qvdata::album::kPicture).Value();
        pm.Update();
      });
      ResumeNext([&] { src.MoveNext(); });
    }
  });
}

void frmTp::Form_Unload(int& Cancel) {
  tmr1.setEnabled(false);
  tmr2.setEnabled(false);
  keeper_.reset();
}

void frmTp::startKeeper() {
  dao::StoreKeeper::Events events;
  events.progress = [this](const dao::StoreKeeper::Progress& p) {
    keeperText_ = p.table.isEmpty() ? QString()
                                    : QStringLiteral("整理像册%1 %2/%3").arg(p.table).arg(p.done).arg(p.total);
    ResumeNext([&] { tmr1_Timer(); });  // the clock's panel shows it
  };
  // an album given back its declarations is read again, and its page drawn
  // again when one is shown (not the cover or a single picture)
  events.restored = [this](const QString& table) {
    if (table.compare(mekTp::dqbm, Qt::CaseInsensitive) != 0) return;
    const bool pageShown = !pic0.Visible();
    ResumeNext([&] { tpsx(); });
    if (pageShown) ResumeNext([&] { xstp(); });
  };
  keeper_ = std::make_unique<dao::StoreKeeper>(mekTp::sjk.Name(), qvdata::ownTableStatement, std::move(events));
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
  dao::Recordset rows =
      mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM ") + newTable + QStringLiteral(" ORDER BY [序号]"));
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
  // changes: the start reopens the stored one)
  dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  sz.MoveFirst();
  if (sz(qvdata::settings::kCurrentAlbum).Value().toString() != mekTp::dqbm.mid(2)) {
    sz.Edit();
    sz(qvdata::settings::kCurrentAlbum) = rt::Variant(mekTp::dqbm.mid(2));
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
