// Renders the three windows offscreen to PNG files when QV_RENDER_DIR names a
// folder (to look at them); otherwise checks that they render at all.
#include "dialogs_fixture.h"

#include "platform/ui/render.h"

namespace {

using Rendering = DialogsTest;

// An empty QV_RENDER_DIR skips the PNG files but still checks that each window renders to a
// non-null image.
TEST_F(Rendering, EveryWindowRendersWithTheDefaultDatabase) {
  const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
  struct Shot {
    const char* name;
    std::function<ui::Form&()> open;
  };
  const std::vector<Shot> shots = {
      {"frmBz", [] () -> ui::Form& { return frmBz::openForEditor(); }},
      {"frmBz-management", [] () -> ui::Form& { return frmBz::openForManagement(); }},
      {"frmBz-chapter",
       [] () -> ui::Form& {
         frmBz& f = ui::form<frmBz>();
         f.Show();
         // Opening chapter 11 creates more lblX0 labels, so element 2 exists to be hovered.
         // Hovering imgFh makes its frame lines visible in the picture.
         f.lblXz[11].raiseClick();
         f.lblX0[2].raiseMouse(f.lblX0[2].MouseMove, 0, 0, 5, 5);
         f.imgFh.raiseMouse(f.imgFh.MouseMove, 0, 0, 5, 5);
         return f;
       }},
      {"frmPs", [] () -> ui::Form& { frmPs& f = ui::form<frmPs>(); f.Show(); return f; }},
      {"frmPs-5",
       [] () -> ui::Form& {
         frmPs& f = ui::form<frmPs>();
         f.Show();
         f.cboFa.setListIndex(5);
         return f;
       }},
      {"frmGy", [] () -> ui::Form& { frmGy& f = ui::form<frmGy>(); f.Show(); return f; }},
  };
  for (const Shot& s : shots) {
    ui::Form& f = s.open();
    const QImage img = ui::renderToImage(f);
    EXPECT_FALSE(img.isNull()) << s.name;
    if (!dir.isEmpty()) {
      EXPECT_TRUE(ui::renderToPng(f, dir + QLatin1Char('/') + QString::fromUtf8(s.name) + ".png"));
    }
    // Every loaded form is unloaded and flushed after each shot, so the next shot starts from a
    // fresh load.
    for (ui::Form* open : ui::Forms()) ui::Unload(*open);
    ui::flushUnloadedForms();
  }
}

}  // namespace
