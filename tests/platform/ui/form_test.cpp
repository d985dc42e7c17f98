// Form lifecycle: load on touch, unload with Cancel, fresh instances, the end
// of the program with the last form, End.
#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"
#include "platform/ui/errors.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "ui_test_support.h"

namespace {

// Count Form_Load and Form_Unload calls across all frmAa instances. Each test that reads them
// resets them first.
int g_loads = 0;
int g_unloads = 0;

class frmAa : public ui::Form {
 public:
  frmAa() : ui::Form("frmAa") {}
  void Form_Load() override {
    ++g_loads;
    loadedHere = true;
  }
  void Form_Unload(int& Cancel) override {
    ++g_unloads;
    // A nonzero Cancel keeps the form loaded.
    Cancel = cancelUnload ? 1 : 0;
    if (unloadAgain) ui::Unload(*this);  // ignored: this unload is running
  }
  bool unloadAgain = false;
  bool loadedHere = false;
  bool cancelUnload = false;
  int value = 0;
};

class frmBb : public ui::Form {
 public:
  frmBb() : ui::Form("frmBb") {}
};

class frmCc : public ui::Form {
 public:
  frmCc() : ui::Form("frmCc") { UI_EVENT(tmr1, Timer); }
  void Form_Load() override {
    // Unloading during Form_Load leaves the returned form unloaded. Show then does nothing, and no
    // frmCc counts as loaded.
    if (unloadAtLoad) ui::Unload(*this);
  }
  void tmr1_Timer() {
    ++ticks;
    ui::Unload(*this);  // a tick that closes its own window
  }
  // Static, so it can be set before ui::form creates the instance that reads it.
  static inline bool unloadAtLoad = false;
  ui::TimerControl tmr1{this};
  int ticks = 0;
};

class FormLifecycle : public UiTest {};

TEST_F(FormLifecycle, UnloadFromItsOwnLoadOrTimer) {
  ui::form<frmBb>();
  frmCc::unloadAtLoad = true;
  frmCc& c = ui::form<frmCc>();
  frmCc::unloadAtLoad = false;
  EXPECT_TRUE(c.isUnloaded());
  c.Show();  // nothing happens to an unloaded form
  EXPECT_FALSE(c.Visible());
  EXPECT_EQ(ui::loadedForm<frmCc>(), nullptr);
  ui::DoEvents();
  frmCc& d = ui::form<frmCc>();
  d.tmr1.setInterval(10);
  // The first tick runs and unloads the form. The next fireTick returns false and ticks stays 1.
  EXPECT_TRUE(d.tmr1.fireTick());
  EXPECT_FALSE(d.tmr1.fireTick());  // its form is gone: no more ticks
  EXPECT_EQ(d.ticks, 1);
  ui::DoEvents();
  EXPECT_EQ(ui::loadedForm<frmCc>(), nullptr);
}

TEST_F(FormLifecycle, TouchLoadsOnceAndUnloadGivesAFreshInstance) {
  g_loads = g_unloads = 0;
  EXPECT_EQ(ui::loadedForm<frmAa>(), nullptr);
  frmAa& a = ui::form<frmAa>();
  EXPECT_TRUE(a.loadedHere);
  EXPECT_EQ(&ui::form<frmAa>(), &a);
  EXPECT_EQ(g_loads, 1);
  a.value = 42;
  ui::form<frmBb>();  // keeps the program alive
  ui::Unload(a);
  EXPECT_EQ(g_unloads, 1);
  EXPECT_EQ(ui::loadedForm<frmAa>(), nullptr);
  // No exit is requested because frmBb is still loaded.
  EXPECT_FALSE(exits.called());
  // After flushing, touching frmAa loads a new instance: g_loads becomes 2 and value is back to 0.
  ui::flushUnloadedForms();
  frmAa& b = ui::form<frmAa>();
  EXPECT_EQ(g_loads, 2);
  EXPECT_EQ(b.value, 0);
}

TEST_F(FormLifecycle, UnloadFromInsideFormUnloadRunsItOnce) {
  g_unloads = 0;
  frmAa& a = ui::form<frmAa>();
  a.unloadAgain = true;
  // UnloadForm returns true. The nested Unload is ignored, so Form_Unload ran once.
  EXPECT_TRUE(ui::UnloadForm(a));
  EXPECT_EQ(g_unloads, 1);
  EXPECT_EQ(ui::loadedForm<frmAa>(), nullptr);
}

TEST_F(FormLifecycle, CancelKeepsTheFormLoaded) {
  frmAa& a = ui::form<frmAa>();
  a.cancelUnload = true;
  // A cancelled unload returns false and leaves the same instance loaded.
  EXPECT_FALSE(ui::UnloadForm(a));
  EXPECT_EQ(ui::loadedForm<frmAa>(), &a);
  a.cancelUnload = false;
  EXPECT_TRUE(ui::UnloadForm(a));
  EXPECT_EQ(ui::loadedForm<frmAa>(), nullptr);
}

TEST_F(FormLifecycle, LastFormUnloadedEndsTheProgram) {
  frmAa& a = ui::form<frmAa>();
  frmBb& b = ui::form<frmBb>();
  ui::Unload(a);
  ui::DoEvents();
  EXPECT_FALSE(exits.called());
  ui::Unload(b);
  EXPECT_FALSE(exits.called());  // the running code may still show a form
  ui::DoEvents();
  // The exit is requested only after DoEvents, exactly once, with reason LastFormUnloaded.
  ASSERT_EQ(exits.reasons.size(), 1u);
  EXPECT_EQ(exits.reasons[0], ui::ExitReason::LastFormUnloaded);
}

TEST_F(FormLifecycle, ShowingAnotherFormRightAfterTheLastUnloadKeepsTheProgram) {
  ui::Unload(ui::form<frmAa>());
  // Showing another form before the events are processed keeps the program from ending.
  ui::form<frmBb>().Show();
  ui::DoEvents();
  EXPECT_FALSE(exits.called());
}

TEST_F(FormLifecycle, EndForgetsEveryFormWithoutFormUnload) {
  g_unloads = 0;
  ui::form<frmAa>();
  ui::form<frmBb>();
  // End skips Form_Unload (g_unloads stays 0), empties Forms and requests one exit with reason
  // End.
  ui::End();
  EXPECT_EQ(g_unloads, 0);
  EXPECT_TRUE(ui::Forms().empty());
  ASSERT_EQ(exits.reasons.size(), 1u);
  EXPECT_EQ(exits.reasons[0], ui::ExitReason::End);
}

}  // namespace
