// The page grid and the single-picture view.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tprules.h"
#include "viewer/tpthumbs.h"

#include <QBuffer>
#include <QImageReader>

using ui::ResumeNext;

namespace {

// The pixel size of a picture from its header, without decoding it.
QSize headerSize(const QByteArray& bytes) {
  QBuffer buf;
  buf.setData(bytes);
  if (!buf.open(QIODevice::ReadOnly)) return QSize();
  QImageReader reader(&buf);
  return reader.size();
}

QString fieldText(const dao::Recordset& rs, const QString& name) {
  QString t;
  ResumeNext([&] { t = rs(name).Value().toString(); });
  return t;
}

}  // namespace

bool frmTp::singleViewOpen() {
  bool open = false;
  ResumeNext([&] { open = !button(5).Enabled(); });
  return open;
}

void frmTp::closeSingleView() {
  if (!singleViewOpen()) return;
  ResumeNext([&] {
    for (int i = 5; i <= 8; ++i) button(i).setEnabled(true);
    button(20).setEnabled(myzs == 1);
  });
  txtB0.setVisible(false);
}

void frmTp::xstp() {
  setMousePointer(ui::vbArrowHourglass);
  txtWd.setVisible(false);
  prg1.setVisible(myzs >= 2);
  closeSingleView();

  const viewer::GridGeometry g = viewer::gridGeometry(myzs, tqk);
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
  ResumeNext([&] { labelsFit = rt::Val(txtLs.Text().left(1)) < 3; });
  const bool labels = labelsFit && chkBq[0].Value() == 1;
  drawnCols_ = g.cols;
  drawnCellW_ = g.cellW;
  drawnCellH_ = g.cellH;
  drawnLabelsFit_ = labelsFit;

  // pictures are decoded a few at a time, at the size they are shown
  const int batch = std::max(2, viewer::decodeThreads() * 2);
  std::vector<viewer::DecodeJob> jobs;
  std::vector<int> jobCells;
  auto flush = [&] {
    if (jobs.empty()) return;
    std::vector<ui::Picture> pics = viewer::decodeAll(jobs);
    for (size_t k = 0; k < pics.size(); ++k)
      if (!pics[k].isEmpty()) ResumeNext([&] { imgXs[jobCells[k]].setPicture(pics[k]); });
    jobs.clear();
    jobCells.clear();
  };

  for (int i = 0; i < myzs; ++i) {
    if (i > 0) {
      ResumeNext([&] { shpXs.Load(i); });
      ResumeNext([&] { imgXs.Load(i); });
    }
    bool atEnd = true;
    ResumeNext([&] { atEnd = !tcjl || tcjl.EOF(); });

    QByteArray bytes;
    int32_t pw = 0, ph = 0;
    if (!atEnd) {
      if (auto px = viewer::parsePixels(fieldText(tcjl, qvdata::album::kPixels))) {
        pw = viewer::roundEven(px->w * 15.0);
        ph = viewer::roundEven(px->h * 15.0);
      }
      bytes = viewer::readField(tcjl, qvdata::album::kPicture);
      if ((pw <= 0 || ph <= 0) && !bytes.isEmpty()) {
        // no usable stored size: the picture's own
        const QSize s = headerSize(bytes);
        if (s.isValid()) {
          pw = s.width() * 15;
          ph = s.height() * 15;
        }
      }
    }
    const viewer::CellPlacement c = viewer::cellPlacement(g, i, pw, ph, actual);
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
    if (!atEnd && !bytes.isEmpty()) {
      jobs.push_back({std::move(bytes), QSize(std::max(1, ui::twipsToPixels(c.picture.width)),
                                              std::max(1, ui::twipsToPixels(c.picture.height)))});
      jobCells.push_back(i);
    }
    ResumeNext([&] { imgXs[i].setVisible(true); });
    if (myzs > 1) ResumeNext([&] { prg1.setValue(static_cast<float>(i) / (myzs - 1) * 100); });

    QString label;
    if (!atEnd) {
      QString date;
      ResumeNext([&] {
        const rt::Variant d = tcjl(qvdata::album::kDate).Value();
        if (!d.isNull()) date = rt::Format(d, QStringLiteral("yyyy年mm月dd日 hh:mm:ss"));
      });
      label = viewer::labelText(fieldText(tcjl, qvdata::album::kNumber), fieldText(tcjl, qvdata::album::kSize),
                                fieldText(tcjl, qvdata::album::kPixels), date,
                                fieldText(tcjl, qvdata::album::kRemark));
    }
    ResumeNext([&] {
      imgXs[i].setTag(label);
      imgXs[i].setToolTipText(label);
    });
    if (i > 0) ResumeNext([&] { txtBq.Load(i); });
    ResumeNext([&] {
      if (labels && !atEnd) {
        txtBq[i].Move(c.label.left, c.label.top, c.label.width, c.label.height);
        imgXs[i].setToolTipText(QStringLiteral("鼠标单击可重新显示标签"));
        txtBq[i].setText(label);
        txtBq[i].setVisible(true);
      } else {
        txtBq[i].setVisible(false);
      }
    });
    if (!atEnd) ResumeNext([&] { tcjl.MoveNext(); });
    ++qswz;
    if (static_cast<int>(jobs.size()) >= batch) flush();
  }
  flush();

  txtWd.setVisible(!xpm);
  prg1.setVisible(false);
  pic0.setVisible(false);
  imgSh.setVisible(false);
  ResumeNext([&] {
    sta1.Panels(3).setText(ztwz + QStringLiteral(" 第 ") + QString::number(haveRows ? qswz : 0) +
                           QStringLiteral(" 张"));
  });
  qswz -= myzs;
  setMousePointer(ui::vbArrow);
}

void frmTp::txtB0_MouseMove(int, int, float, float) { txtB0.setVisible(false); }

void frmTp::txtBq_MouseMove(int Index, int, int, float, float) {
  if (txtBq.exists(Index)) txtBq[Index].setVisible(false);
}

// ---- the single-picture view ----------------------------------------------------------

void frmTp::imgXs_DblClick(int Index) {
  fdxh = Index;
  if (imgXs.Count() <= 1 || !imgXs.exists(Index)) return;
  const QString t = imgXs[Index].Tag();
  const auto number = viewer::labelNumber(t);
  if (!number || !qvdata::isAlbumTableName(mekTp::dqbm)) return;  // an empty cell
  dao::Recordset rs = mekTp::sjk.OpenRecordset(
      QStringLiteral("SELECT * FROM ") + mekTp::dqbm + QStringLiteral(" WHERE 序号 = ?"),
      {rt::Variant(static_cast<int32_t>(*number))});
  if (rs.RecordCount() == 0) return;  // the row is gone
  int32_t picW = 0, picH = 0;
  if (auto px = viewer::parsePixels(fieldText(rs, qvdata::album::kPixels))) {
    picW = viewer::roundEven(px->w * 15.0);
    picH = viewer::roundEven(px->h * 15.0);
  }
  pic0.setVisible(true);
  const int32_t availW = viewer::roundEven(Width() - 2130);
  const int32_t availH = viewer::roundEven(Height() - 1600);
  img0.setPicture(ui::Picture());
  mekTp::zrtp(rs, qvdata::album::kPicture, img0,
              QSize(std::max(1, ui::twipsToPixels(availW)), std::max(1, ui::twipsToPixels(availH))));
  if (picW <= 0 || picH <= 0) {
    const QSize full = img0.Picture().fullPixelSize();
    if (full.isValid()) {
      picW = full.width() * 15;
      picH = full.height() * 15;
    }
  }
  const bool actual = button(20).Image() == QStringLiteral("cm");
  const viewer::Size s = viewer::singleViewSize(viewer::roundEven(Width()), viewer::roundEven(Height()), picW,
                                                picH, actual);
  img0.Move(0, 0, s.w, s.h);
  for (int i = 5; i <= 8; ++i) button(i).setEnabled(false);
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
  if (!button(5).Enabled()) txtB0.setVisible(true);
}

void frmTp::imgXs_Click(int) { lstLs.setVisible(false); }

void frmTp::imgXs_MouseUp(int Index, int, int, float, float) {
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
