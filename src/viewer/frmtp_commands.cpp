// Toolbar and menu commands.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tplock.h"

#include <algorithm>

using ui::ResumeNext;

// Runs a toolbar command chosen by the button's Key. The unlock check comes before any state
// changes. For 'hd' it applies only when starting a show, which button 17's 'hd' image marks.
void frmTp::tlb1_ButtonClick(ui::ToolButton& Button) {
  const QString key = Button.Key();
  // the commands that read the album or the settings stop before anything
  // changes when another program holds the database locked (stopping a
  // slideshow reads nothing and always works)
  static const QStringList reading = {QStringLiteral("ty"), QStringLiteral("sy"), QStringLiteral("xy"),
                                      QStringLiteral("hy"), QStringLiteral("xs"), QStringLiteral("yd"),
                                      QStringLiteral("sj"), QStringLiteral("dk")};
  if (reading.contains(key) || (key == QStringLiteral("hd") && button(17).Image() == QStringLiteral("hd")))
    viewer::requireUnlocked(mekTp::sjk);
  // R runs each step under ResumeNext, so one failing step does not stop the later steps of a
  // command.
  auto R = [](auto&& step) { ResumeNext(step); };
  if (key == QStringLiteral("ty")) {
    qswz = 0;
    R([&] { setPageBox(QStringLiteral("1")); });
    R([&] { xstp(); });
    R([&] { button(7).setEnabled(true); });
  } else if (key == QStringLiteral("sy")) {
    R([&] { button(7).setEnabled(true); });
    // When qswz < myzs the first page is showing. Otherwise qswz steps back one page: for example,
    // myzs 4 and qswz 8 give qswz 4, and the page box drops by one.
    if (qswz < myzs) {
      R([&] { sta1.Panels(3).setText(QStringLiteral("翻页已到文件头！")); });
      R([&] { button(6).setEnabled(false); });
    } else {
      qswz -= myzs;
      R([&] { setPageBox(rt::NumberText(pageBoxValue() - 1)); });
      R([&] { xstp(); });
    }
  } else if (key == QStringLiteral("xy")) {
    R([&] { button(6).setEnabled(true); });
    // This is true when no later page exists. For example, jlzs 10, myzs 4 and qswz 8 give 12 >=
    // 10.
    if (qswz + myzs >= jlzs) {
      R([&] { sta1.Panels(3).setText(QStringLiteral("翻页已到文件尾！")); });
      R([&] { button(7).setEnabled(false); });
    } else {
      qswz += myzs;
      R([&] { setPageBox(rt::NumberText(pageBoxValue() + 1)); });
      R([&] { xstp(); });
    }
  } else if (key == QStringLiteral("hy")) {
    // an album shorter than a page: its last page is its first
    qswz = std::max<int32_t>(jlzs - myzs, 0);
    // The page box shows zys. For example, jlzs 10 with myzs 4 starts the last page at qswz 6, and
    // jlzs 3 starts it at 0.
    R([&] { setPageBox(QString::number(zys)); });
    R([&] { xstp(); });
    R([&] { button(6).setEnabled(true); });
  } else if (key == QStringLiteral("rq")) {
    R([&] {
      for (int i = 0; i < 3; ++i) optRq[i].setValue(false);
    });
    R([&] {
      // txtR1 stays locked until a date option is chosen; optRq_Click unlocks it.
      txtR1.setLocked(true);
      txtR1.setText(QString());
    });
    R([&] {
      picRq.Move(1900, 500);
      picRq.setVisible(true);
      picRq.ZOrder(0);
    });
  } else if (key == QStringLiteral("xs")) {
    R([&] { xstp(); });
    // drawPage leaves qswz at the page's start, so qswz 8 with myzs 4 puts 3 in the page box.
    R([&] { setPageBox(rt::NumberText(static_cast<double>(qswz) / myzs + 1)); });
  } else if (key == QStringLiteral("hd")) {
    if (button(17).Image() == QStringLiteral("hd")) {
      R([&] {
        // A show whose recordset has run to its end is rewound, and the page box is set to 0.
        if (tcjl && tcjl.EOF()) {
          tcjl.MoveFirst();
          setPageBox(QStringLiteral("0"));
        }
      });
      // If the settings cannot be read the delay stays 0, and the timer interval becomes 1.
      int32_t delay = 0;
      R([&] {
        dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
        sz.MoveFirst();
        hdxh = sz(qvdata::settings::kSlideLoop).Value().toBool();
        delay = sz(qvdata::settings::kSlideDelay).Value().toLong();
      });
      // a delay of 0 (or less) advances at the smallest interval
      tmr2.setInterval(std::max<int32_t>(delay, 1));
      tmr2.setEnabled(true);
      // The 'hb' image marks a running show; the 'hd' branch above tests this image to choose
      // between starting and stopping.
      button(17).setImage(QStringLiteral("hb"));
      button(17).setToolTipText(QStringLiteral("关闭幻灯"));
    } else {
      stopShow();
    }
  } else if (key == QStringLiteral("sj")) {
    R([&] {
      dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
      sz.MoveFirst();
      const int32_t delay = sz(qvdata::settings::kSlideDelay).Value().toLong();
      R([&] { chkYc.setValue(sz(qvdata::settings::kSlideLoop).Value().toBool() ? 1 : 0); });
      // The slider is clamped to its range, but the caption below shows the stored delay
      // unclamped.
      R([&] { sliSj.setValue(std::clamp<int32_t>(delay, sliSj.Min(), sliSj.Max())); });
      lblCc.setCaption(QStringLiteral("幻灯延迟时间：") + QString::number(delay) + QStringLiteral(" 毫秒"));
    });
    R([&] {
      // The delay panel is centred on the form and brought to the front.
      picYc.Move((Width() - picYc.Width()) / 2, (Height() - picYc.Height()) / 2);
      picYc.setVisible(true);
      picYc.ZOrder(0);
    });
  } else if (key == QStringLiteral("yd")) {
    // A page box value of 0 does nothing. The button's image toggles between 'cm' and 'yd', and
    // drawPage and imgXs_DblClick treat 'cm' as actual size.
    if (pageBoxValue() == 0) return;
    if (button(20).Image() == QStringLiteral("cm")) {
      button(20).setImage(QStringLiteral("yd"));
      button(20).setToolTipText(QStringLiteral("原始大小"));
    } else {
      button(20).setImage(QStringLiteral("cm"));
      button(20).setToolTipText(QStringLiteral("充满窗口"));
    }
    // A one-picture page is redrawn; otherwise the single view of cell fdxh is opened again at the
    // new size.
    if (myzs < 2)
      R([&] { xstp(); });
    else
      R([&] { imgXs_DblClick(fdxh); });
  } else if (key == QStringLiteral("bz")) {
    R([&] { mnuBz_Click(); });
  } else if (key == QStringLiteral("gb")) {
    ui::Unload(*this);
  } else if (key == QStringLiteral("bj")) {
    mnuSz_Click();
  } else if (key == QStringLiteral("dk")) {
    // If button 2's image is not 'dk', the command goes to mnuTg_Click. Otherwise the album list
    // is built.
    if (button(2).Image() != QStringLiteral("dk")) {
      R([&] { mnuTg_Click(); });
    } else {
      R([&] {
        dao::Recordset bm = mekTp::sjk.OpenRecordset(qvdata::kCatalogueTable);
        lstLs.Clear();
        lsbm.clear();
        lsbt.clear();
        int rows = 0;
        if (bm.RecordCount() > 0) {
          // Moving to the last row and back first fills the DAO recordset before it is walked.
          bm.MoveLast();
          bm.MoveFirst();
          while (!bm.EOF()) {
            const QString title = bm(qvdata::catalogue::kTitle).Value().toString();
            lstLs.AddItem(QStringLiteral(" ") + title);
            lsbm << bm(qvdata::catalogue::kTableName).Value().toString();
            lsbt << title;
            ++rows;
            bm.MoveNext();
          }
        }
        // The demo entry always comes last. lsbm and lsbt run parallel to the list items, so item
        // i names the table lsbm[i] and the title lsbt[i].
        lstLs.AddItem(QStringLiteral(" 演 示"));
        lsbm << qvdata::kDemoAlbum;
        lsbt << QStringLiteral("演示");
        // The list grows with the row count; for example, 3 albums give a height of 3 * 180 + 270
        // = 810.
        lstLs.Move(150, 380, 1500, rows * 180 + 270);
        lstLs.setVisible(true);
        lstLs.ZOrder(0);
      });
      // The date test is cleared when the album list opens.
      rqtj.clear();
      rqwz.clear();
    }
  }
}

// Stops a slideshow. The timer is stopped first, so no slide advances while the button is
// restored. Button 17 is enabled only for one picture per page, matching txtLs_Change.
void frmTp::stopShow() {
  tmr2.setEnabled(false);
  ResumeNext([&] {
    button(17).setImage(QStringLiteral("hd"));
    button(17).setToolTipText(QStringLiteral("幻灯"));
    button(17).setEnabled(myzs == 1);
  });
}

// ---- display switches -------------------------------------------------------------------

namespace {

// A box being put back after its state could not be stored: its click stores nothing.
bool g_puttingBack = false;

// Errors that leave a switch unstored: the file locked, read-only, unreadable
// or damaged. (No settings row or table: there is nowhere to store, and the
// switch works for this session.)
bool isStoreFailure(int number) {
  return number == dao::kErrLocked || number == dao::kErrReadOnly || number == 3043 ||
         number == dao::kErrUnrecognizedFormat;
}

}  // namespace

// Stores a display switch and applies it: Index 0 is the label switch, any other index is full
// screen. A click raised while g_puttingBack is set only shows the restored value, so it returns
// at once.
void frmTp::chkBq_Click(int Index) {
  if (g_puttingBack) return;
  const int value = chkBq[Index].Value();
  const QString field = Index != 0 ? qvdata::settings::kFullScreen : qvdata::settings::kShowLabels;
  // stored first, so a switch that cannot be stored changes nothing
  try {
    dao::Recordset sz = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcsz"));
    // A click caused by the load setting the stored value writes nothing.
    if (sz(field).Value().toBool() != (value == 1)) {  // the load sets the stored value: nothing to write
      sz.Edit();
      sz(field) = rt::Variant(value == 1);
      sz.Update();
    }
  } catch (const rt::RuntimeError& e) {
    if (isStoreFailure(e.number())) {
      // the box shows what is stored (what it showed when that cannot be read)
      int stored = value == 1 ? 0 : 1;
      ResumeNext([&] {
        dao::Recordset sz = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcsz"));
        stored = sz(field).Value().toBool() ? 1 : 0;
      });
      // The flag is set only around setValue, so the click that setValue raises returns without
      // storing, and it is cleared before the rethrow.
      g_puttingBack = true;
      ResumeNext([&] { chkBq[Index].setValue(stored); });
      g_puttingBack = false;
      throw;  // the event boundary reports it
    }
  }
  if (Index != 0) {
    const float sw = ui::Screen::Width();
    const float sh = ui::Screen::Height();
    // Full screen fills the screen and lays the form out again. Otherwise the window is zckd by
    // zcgd and centred; for example, a screen 19200 wide with zckd 12000 puts the left edge at
    // 3600.
    if (value == 1) {
      ResumeNext([&] { Move(0, 0, sw, sh); });
      ResumeNext([&] { Form_Resize(); });
    } else {
      ResumeNext([&] { Move((sw - zckd) / 2, (sh - zcgd) / 2, zckd, zcgd); });
    }
  }
  // the label box takes effect at the next drawing of the page
}

// ---- menus ---------------------------------------------------------------------------

void frmTp::mnuBz_Click() {
  // The tooltip holds the help form's state, and nothing changes when showForm fails.
  if (button(22).ToolTipText() == QStringLiteral("帮助")) {
    if (!ui::showForm(QStringLiteral("frmBz"))) return;
    button(22).setImage(QStringLiteral("bg"));
    button(22).setToolTipText(QStringLiteral("帮助关闭"));
    mnuBz.setCaption(QStringLiteral("帮助关闭(B)"));
  } else {
    ui::unloadForm(QStringLiteral("frmBz"));
    button(22).setImage(QStringLiteral("bz"));
    button(22).setToolTipText(QStringLiteral("帮助"));
    mnuBz.setCaption(QStringLiteral("帮助(B)"));
  }
}

void frmTp::mnuCs_Click() {
  // The menu caption holds the colour form's state.
  if (mnuCs.Caption() == QStringLiteral("窗口配色(&C)")) {
    if (!ui::showForm(QStringLiteral("frmPs"))) return;
    mnuCs.setCaption(QStringLiteral("配色关闭(&C)"));
  } else {
    ui::unloadForm(QStringLiteral("frmPs"));
    mnuCs.setCaption(QStringLiteral("窗口配色(&C)"));
  }
}

// This form unloads only when the other form was shown.
void frmTp::mnuCl_Click() {
  if (ui::showForm(QStringLiteral("frmCl"))) ui::Unload(*this);
}

void frmTp::mnuSz_Click() {
  if (ui::showForm(QStringLiteral("frmSz"))) ui::Unload(*this);
}

void frmTp::mnuGy_Click() { ui::showForm(QStringLiteral("frmGy")); }

void frmTp::mnuTc_Click() { ui::Unload(*this); }

// Subtracts the current page index from the page box value; for example, a box of 3 with qswz 8
// and myzs 4 gives 1.
void frmTp::mnuXs_Click() {
  viewer::requireUnlocked(mekTp::sjk);
  setPageBox(rt::NumberText(pageBoxValue() - static_cast<double>(qswz) / myzs));
  xstp();
}
