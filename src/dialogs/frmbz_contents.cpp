// The help window's contents panel: chapters, their sub-topics from tcbz,
// the hover colours and the overlay box over a narrow sub-topic.
#include "dialogs/frmbz.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/colour.h"
#include "viewer/mektp.h"

namespace {

const ui::Color kLabelNormal = rt::RGB(0, 0, 255);
const ui::Color kLabelHover = rt::RGB(255, 150, 90);
const ui::Color kTitleNormal = rt::RGB(255, 0, 0);
const ui::Color kTitleHover = rt::RGB(55, 200, 90);

void normal(ui::Label& l, ui::Color c) {
  l.setForeColor(c);
  l.setFontUnderline(false);
}

void hover(ui::Label& l, ui::Color c) {
  l.setForeColor(c);
  l.setFontUnderline(true);
}

}  // namespace

void frmBz::normalTitle() { normal(lblMl, kTitleNormal); }

void frmBz::normalChapters() {
  for (int i = 0; i < kChapterCount; ++i) normal(lblXz[i], kLabelNormal);
}

// Every sub-topic label, the template included.
void frmBz::normalTopics() {
  for (int i : lblX0.indexes()) normal(lblX0[i], kLabelNormal);
}

// Removes every sub-topic label loaded for the chapter open before.
void frmBz::clearTopics() {
  ui::ResumeNext([&] { lblX0[0].setVisible(false); });
  for (int i : lblX0.indexes()) {
    if (i == 0) continue;
    ui::ResumeNext([&] {
      lblX0[i].setVisible(false);
      lblX0.Unload(i);
    });
  }
}

void frmBz::lblXz_Click(int Index) {
  // Every step's error is passed over and the next step runs.
  clearTopics();
  for (int i = 0; i < kChapterCount; ++i)
    ui::ResumeNext([&] { lblXz[i].setTop(kFirstRowTop + kRowHeight * i); });

  const QString caption = lblXz[Index].Caption();
  jumpToHeading(caption);
  if (caption == QStringLiteral("概述")) return;

  const QString key = rt::Left(rt::Trim(caption), 3);
  int n = 0;
  ui::ResumeNext([&] {
    // The chapter key is one of the fixed captions; it still goes in as a value.
    dao::Recordset rs = mekTp::sjk.OpenRecordset(
        QStringLiteral("SELECT * FROM tcbz WHERE left(编号, 3) = ?"), {rt::Variant(key)});
    if (!rs.EOF()) {
      rs.MoveLast();
      rs.MoveFirst();
      n = rs.RecordCount();
    }
    if (n >= 1) {
      const int m = Index + 1;
      const int T = kFirstRowTop + kRowHeight * m + n * kRowHeight;
      for (int j = 1; j <= n; ++j) {
        ui::ResumeNext([&] {
          ui::Label& l = lblX0.Load(j);
          l.setCaption(rs(qvdata::helptopic::kNumber).Value().toString() + QLatin1Char(' ') +
                       rs(qvdata::helptopic::kTitle).Value().toString());
          l.setTop(kFirstRowTop + kRowHeight * Index + j * kRowHeight);
          l.setVisible(true);
        });
        ui::ResumeNext([&] { rs.MoveNext(); });
      }
      for (int k = 0; m + k < kChapterCount; ++k)
        ui::ResumeNext([&] { lblXz[m + k].setTop(T + k * kRowHeight); });
    }
    rs.Close();
  });
  zxgd = int16_t(n * kRowHeight);
  // Also brings a panel scrolled down back to its top when the scroll bar
  // goes away.
  ui::ResumeNext([&] { showScrollBarFor(); });
}

void frmBz::lblX0_Click(int Index) { jumpToHeading(lblX0[Index].Caption()); }

void frmBz::txtFd_Click() { jumpTo(QStringLiteral("邮编"), txtFd.Text()); }

// ---- hover colours -------------------------------------------------------------

void frmBz::lblMl_MouseMove(int, int, float, float) {
  normalChapters();
  hover(lblMl, kTitleHover);
}

void frmBz::lblXz_MouseMove(int Index, int, int, float, float) {
  normalTitle();
  normalChapters();
  hover(lblXz[Index], kLabelHover);
}

void frmBz::picBz_MouseMove(int, int, float, float) {
  ui::ResumeNext([&] { normalTitle(); });
  ui::ResumeNext([&] { normalChapters(); });
  ui::ResumeNext([&] { normalTopics(); });
  ui::ResumeNext([&] { txtFd.setVisible(false); });
}

void frmBz::lblX0_MouseMove(int Index, int, int, float, float) {
  ui::ResumeNext([&] {
    ui::Label& l = lblX0[Index];
    const float limit = vsc1.Visible() ? 2200 : 2450;
    if (l.Width() < limit) {
      txtFd.setText(l.Caption());
      // The label's place in window coordinates: picGd at 210, 420, picBz
      // at 60 inside it, moved by the scroll bar.
      txtFd.Move(l.Left() + 270, l.Top() + 420 + picBz.Top(), l.Width());
      txtFd.setVisible(true);
    } else {
      txtFd.setVisible(false);
    }
  });
  ui::ResumeNext([&] { normalTopics(); });
  ui::ResumeNext([&] { hover(lblX0[Index], kLabelHover); });
}
