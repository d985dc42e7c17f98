// The page grid and the single-picture view.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"
#include "platform/runtime/units.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tprules.h"
#include "viewer/tppages.h"
#include "viewer/tpthumbs.h"

using ui::ResumeNext;

namespace {

// Returns an empty string when the field cannot be read.
QString fieldText(const dao::Recordset& rs, const QString& name) {
  QString t;
  ResumeNext([&] { t = rs(name).Value().toString(); });
  return t;
}

// Where the current row's picture is, for a worker: the row's key, or (for
// rows without one, when `readHere`) the picture read here.
viewer::CellSource cellSource(const dao::Recordset& rs, const QString& table, const viewer::GridGeometry& g,
                              int32_t pw, int32_t ph, bool actual, bool readHere = true) {
  // shown is set only when both stored dimensions are positive.
  viewer::CellSource cell;
  cell.table = table;
  cell.field = qvdata::album::kPicture;
  cell.grid = g;
  cell.actual = actual;
  if (pw > 0 && ph > 0) cell.shown = viewer::shownPixels(g, pw, ph, actual);
  bool keyed = false;
  if (!table.isEmpty()) keyed = ResumeNext([&] { cell.rowId = rs.RowId(); });
  // A row without a key gets rowId -1 and, when readHere is set, carries its picture bytes
  // instead.
  if (!keyed) {
    cell.rowId = -1;
    if (readHere) cell.bytes = viewer::readField(rs, qvdata::album::kPicture);
  }
  return cell;
}

// The page after the one just drawn, into the loader's memory while the user
// looks at this one. The album recordset stays where the drawing left it.
void prefetchNextPage(frmTp& f, const QString& table, const viewer::GridGeometry& g, bool actual) {
  // Skips the prefetch when there is no table or the database file name cannot be read. The clone
  // starts at tcjl's bookmark, which drawPage left on the next page's first row, so tcjl itself
  // never moves.
  QString file;
  if (table.isEmpty() || !ResumeNext([&] { file = mekTp::sjk.Name(); })) return;
  std::vector<viewer::CellSource> cells;
  ResumeNext([&] {
    if (!f.tcjl || f.tcjl.EOF()) return;
    dao::Recordset next = f.tcjl.Clone();
    next.SetBookmark(f.tcjl.Bookmark());
    for (int i = 0; i < f.myzs && !next.EOF(); ++i, next.MoveNext()) {
      auto px = viewer::parsePixels(fieldText(next, qvdata::album::kPixels));
      if (!px) continue;  // placed by its header: read when drawn
      cells.push_back(cellSource(next, table, g, rt::PixelsToTwips(px->w), rt::PixelsToTwips(px->h), actual, false));
    }
  });
  // Only rows with parsed pixels and a row key are prefetched; cells are built with readHere
  // false, so no bytes are read here.
  if (!cells.empty()) viewer::pageLoader().prefetch(file, &f, std::move(cells));
}

}  // namespace

// The single view counts as open while button 5 is disabled, as imgXs_DblClick leaves it.
bool frmTp::singleViewOpen() {
  bool open = false;
  ResumeNext([&] { open = !button(5).Enabled(); });
  return open;
}

void frmTp::closeSingleView() {
  if (!singleViewOpen()) return;
  ResumeNext([&] {
    // Buttons 5 to 8 come back, and the size toggle is enabled only for one picture per page.
    for (int i = 5; i <= 8; ++i) button(i).setEnabled(true);
    button(20).setEnabled(myzs == 1);
  });
  txtB0.setVisible(false);
}

void frmTp::xstp() { drawPage(true); }

// Draws one page from tcjl starting at qswz. It first collects the page's rows, then asks the
// loader for all of their pictures, and then places each cell as its picture is taken. It ends
// with qswz back at the page's start and a prefetch of the next page.
void frmTp::drawPage(bool showPosition) {
  setMousePointer(ui::vbArrowHourglass);
  txtWd.setVisible(false);
  prg1.setVisible(myzs >= 2);
  closeSingleView();

  const viewer::GridGeometry g = viewer::gridGeometry(myzs, tqk);
  // Only loaded copies, indexes 1 to 35, are unloaded; index 0 stays.
  for (int i = 1; i <= 35; ++i) {
    if (shpXs.exists(i)) shpXs.Unload(i);
    if (imgXs.exists(i)) imgXs.Unload(i);
    if (txtBq.exists(i)) txtBq.Unload(i);
  }

  // the page's first row
  bool haveRows = false;
  ResumeNext([&] { haveRows = tcjl && tcjl.RecordCount() > 0; });
  if (haveRows) {
    ResumeNext([&] {
      tcjl.MoveFirst();
      // A qswz past the last row leaves the recordset at EOF, so every cell is drawn empty.
      // Otherwise the move counts from the first row: qswz 8 lands on the ninth row.
      if (qswz >= tcjl.RecordCount()) {
        tcjl.MoveLast();
        tcjl.MoveNext();
      } else if (qswz > 0) {
        tcjl.Move(qswz);
      }
    });
  }

  bool actual = false;
  ResumeNext([&] { actual = button(20).Image() == QStringLiteral("cm") && myzs == 1; });
  bool labelsFit = false;
  // Labels fit only below three columns: "2列" gives 2, which fits.
  ResumeNext([&] { labelsFit = rt::Val(txtLs.Text().left(1)) < 3; });
  const bool labels = labelsFit && chkBq[0].Value() == 1;
  // The drawn grid is kept for imgXs_MouseUp, which places labels later.
  drawnCols_ = g.cols;
  drawnCellW_ = g.cellW;
  drawnCellH_ = g.cellH;
  drawnLabelsFit_ = labelsFit;

  // The page's rows first (the album recordset stays on this thread); every
  // cell's picture is then read and decoded on the workers at once, while the
  // cells are drawn in order as their pictures come.
  struct Row {
    // atEnd defaults to true, so a row that is never read is drawn as an empty cell.
    bool atEnd = true;
    int32_t pw = 0, ph = 0;
    QString label;
    int job = -1;  // index into the page's cells
  };
  // One Row per cell; a negative myzs gives no rows.
  std::vector<Row> rows(static_cast<size_t>(std::max(0, myzs)));
  std::vector<viewer::CellSource> cells;
  QString table;
  ResumeNext([&] { table = tcjl ? tcjl.TableName() : QString(); });
  for (Row& r : rows) {
    ResumeNext([&] { r.atEnd = !tcjl || tcjl.EOF(); });
    if (r.atEnd) continue;
    if (auto px = viewer::parsePixels(fieldText(tcjl, qvdata::album::kPixels))) {
      r.pw = rt::PixelsToTwips(px->w);
      r.ph = rt::PixelsToTwips(px->h);
    }
    QString date;
    ResumeNext([&] {
      const rt::Variant d = tcjl(qvdata::album::kDate).Value();
      if (!d.isNull()) date = rt::Format(d, QStringLiteral("yyyy年mm月dd日 hh:mm:ss"));
    });
    r.label = viewer::labelText(fieldText(tcjl, qvdata::album::kNumber), fieldText(tcjl, qvdata::album::kSize),
                                fieldText(tcjl, qvdata::album::kPixels), date,
                                fieldText(tcjl, qvdata::album::kRemark));
    // job links the row to its cell in the loader's page, and stays -1 for rows past the end.
    r.job = static_cast<int>(cells.size());
    cells.push_back(cellSource(tcjl, table, g, r.pw, r.ph, actual));
    ResumeNext([&] { tcjl.MoveNext(); });
  }
  std::shared_ptr<viewer::PageLoader::Page> page;
  QString file;
  ResumeNext([&] { file = mekTp::sjk.Name(); });
  if (!cells.empty()) page = viewer::pageLoader().load(file, this, std::move(cells));

  for (int i = 0; i < myzs; ++i) {
    Row& r = rows[static_cast<size_t>(i)];
    if (i > 0) {
      ResumeNext([&] { shpXs.Load(i); });
      ResumeNext([&] { imgXs.Load(i); });
    }
    viewer::CellPicture pic;
    if (r.job >= 0) {
      pic = page->take(static_cast<size_t>(r.job));
      // Without a stored size, the decoded picture's pixel size is converted to twips.
      if ((r.pw <= 0 || r.ph <= 0) && pic.fullSize.isValid()) {
        // no usable stored size: the picture's own
        r.pw = rt::PixelsToTwips(pic.fullSize.width());
        r.ph = rt::PixelsToTwips(pic.fullSize.height());
      }
    }
    const viewer::CellPlacement c = viewer::cellPlacement(g, i, r.pw, r.ph, actual);
    ResumeNext([&] {
      imgXs[i].setVisible(false);
      shpXs[i].setFillStyle(1);
      shpXs[i].setBorderWidth(2);
      shpXs[i].setVisible(true);
      imgXs[i].Move(c.picture.left, c.picture.top, c.picture.width, c.picture.height);
      shpXs[i].Move(c.frame.left, c.frame.top, c.frame.width, c.frame.height);
      // an empty cell first: a row without a loadable picture never shows another's
      imgXs[i].setPicture(ui::Picture());
    });
    if (!pic.picture.isEmpty()) ResumeNext([&] { imgXs[i].setPicture(pic.picture); });
    ResumeNext([&] { imgXs[i].setVisible(true); });
    // For example, with myzs 4, cell 2 sets the progress bar to 2 / 3 * 100, about 66.7.
    if (myzs > 1) ResumeNext([&] { prg1.setValue(static_cast<float>(i) / (myzs - 1) * 100); });

    const QString& label = r.label;
    ResumeNext([&] {
      imgXs[i].setTag(label);
      imgXs[i].setToolTipText(label);
    });
    // A label box is loaded for every cell, empty ones included, so the hide below always has a
    // target.
    if (i > 0) ResumeNext([&] { txtBq.Load(i); });
    ResumeNext([&] {
      if (labels && !r.atEnd) {
        txtBq[i].Move(c.label.left, c.label.top, c.label.width, c.label.height);
        imgXs[i].setToolTipText(QStringLiteral("鼠标单击可重新显示标签"));
        txtBq[i].setText(label);
        txtBq[i].setVisible(true);
      } else {
        txtBq[i].setVisible(false);
      }
    });
    // qswz counts each cell, empty ones included, so the status shows the last position. The
    // subtraction after the loop returns it to the page's start: for example, 8 becomes 12 and
    // then 8 again.
    ++qswz;
  }

  txtWd.setVisible(!xpm);
  prg1.setVisible(false);
  pic0.setVisible(false);
  imgSh.setVisible(false);
  if (showPosition) {
    ResumeNext([&] {
      sta1.Panels(3).setText(ztwz + QStringLiteral(" 第 ") + QString::number(haveRows ? qswz : 0) +
                             QStringLiteral(" 张"));
    });
  }
  qswz -= myzs;
  setMousePointer(ui::vbArrow);
  // The prefetch runs last, reading from where the page left tcjl.
  prefetchNextPage(*this, table, g, actual);
}

void frmTp::txtB0_MouseMove(int, int, float, float) { txtB0.setVisible(false); }

void frmTp::txtBq_MouseMove(int Index, int, int, float, float) {
  if (txtBq.exists(Index)) txtBq[Index].setVisible(false);
}

// ---- the single-picture view ----------------------------------------------------------

void frmTp::imgXs_DblClick(int Index) {
  // fdxh is stored before the checks so the 'yd' command can reopen this cell. A page with one
  // image control has no single view.
  fdxh = Index;
  if (imgXs.Count() <= 1 || !imgXs.exists(Index)) return;
  const QString t = imgXs[Index].Tag();
  const auto number = viewer::labelNumber(t);
  // The row number comes from the label held in the cell's Tag; an empty cell has none.
  if (!number || !qvdata::isAlbumTableName(mekTp::dqbm)) return;  // an empty cell
  dao::Recordset rs = mekTp::sjk.OpenRecordset(
      QStringLiteral("SELECT * FROM ") + mekTp::dqbm + QStringLiteral(" WHERE 序号 = ?"),
      {rt::Variant(static_cast<int32_t>(*number))});
  if (rs.RecordCount() == 0) return;  // the row is gone
  int32_t picW = 0, picH = 0;
  if (auto px = viewer::parsePixels(fieldText(rs, qvdata::album::kPixels))) {
    picW = rt::PixelsToTwips(px->w);
    picH = rt::PixelsToTwips(px->h);
  }
  pic0.setVisible(true);
  // The decode target is the form's area less 2130 by 1600 twips, converted to pixels with a
  // minimum of 1.
  const int32_t availW = viewer::roundEven(Width() - 2130);
  const int32_t availH = viewer::roundEven(Height() - 1600);
  img0.setPicture(ui::Picture());
  mekTp::zrtp(rs, qvdata::album::kPicture, img0,
              QSize(std::max(1, ui::twipsToPixels(availW)), std::max(1, ui::twipsToPixels(availH))));
  // When no size is stored, the decoded picture's full size is used.
  if (picW <= 0 || picH <= 0) {
    const QSize full = img0.Picture().fullPixelSize();
    if (full.isValid()) {
      picW = rt::PixelsToTwips(full.width());
      picH = rt::PixelsToTwips(full.height());
    }
  }
  const bool actual = button(20).Image() == QStringLiteral("cm");
  const viewer::Size s = viewer::singleViewSize(viewer::roundEven(Width()), viewer::roundEven(Height()), picW,
                                                picH, actual);
  img0.Move(0, 0, s.w, s.h);
  // Disabling buttons 5 to 8 marks the single view open for singleViewOpen and img0_MouseDown.
  for (int i = 5; i <= 8; ++i) button(i).setEnabled(false);
  // The caption sits 270 above the bottom of the picture.
  txtB0.Move(img0.Left(), img0.Height() - 270, img0.Width());
  txtB0.setText(t);
  txtB0.setVisible(true);
  button(20).setEnabled(true);
}

void frmTp::img0_DblClick() {
  pic0.setVisible(false);
  for (int i = 5; i <= 8; ++i) button(i).setEnabled(true);
  button(20).setEnabled(false);
  txtB0.setVisible(false);
}

void frmTp::img0_MouseDown(int, int, float, float) {
  lstLs.setVisible(false);
  // While the single view is open, a click shows its caption again.
  if (!button(5).Enabled()) txtB0.setVisible(true);
}

void frmTp::imgXs_Click(int) { lstLs.setVisible(false); }

void frmTp::imgXs_MouseUp(int Index, int, int, float, float) {
  // Shows the cell's label again at the position saved by drawPage. An empty Tag marks an empty
  // cell, and the zero sizes are passed because only the label rectangle is used.
  if (chkBq[0].Value() != 1 || !txtBq.exists(Index) || !imgXs.exists(Index)) return;
  // only where the page puts labels, and only for a cell that shows a row
  if (!drawnLabelsFit_ || imgXs[Index].Tag().isEmpty()) return;
  const viewer::GridGeometry g{drawnCols_, drawnCellW_, drawnCellH_};
  const viewer::Rect at = viewer::cellPlacement(g, Index, 0, 0, false).label;
  txtBq[Index].Move(at.left, at.top, at.width, at.height);
  txtBq[Index].setText(imgXs[Index].Tag());
  txtBq[Index].setVisible(true);
}

void frmTp::Form_MouseDown(int, int, float, float) { lstLs.setVisible(false); }
