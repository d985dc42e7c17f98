// Control arrays, menus, the event boundary and the ignore-step helper, and
// a form that unloads itself from its own handler.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

// A test form with a control array holding two design-time buttons, a text box, two more buttons
// and a menu tree. UI_EVENT binds each handler, and the handlers append to log so tests can check
// which events ran and in what order.
class frmSz : public ui::Form {
 public:
  frmSz() : ui::Form("frmSz") {
    Move(0, 0, 9000, 6000);
    // Element 0's caption and font size are what Load copies into each run-time element.
    cmdCk.Design(0).Move(120, 120, 1200, 375);
    cmdCk[0].setCaption("选择");
    cmdCk[0].setFontSize(12);
    cmdCk.Design(1).Move(120, 600, 1200, 375);
    UI_EVENT(cmdCk, Click);
    UI_EVENT(cmdCk, MouseMove);
    UI_EVENT(txtA, Change);
    UI_EVENT(cmdGo, Click);
    UI_EVENT(cmdFh, Click);
    UI_EVENT(mnuTc, Click);
    UI_EVENT(mnuTp, Click);
    // Gives the menu array its design-time entry 0, which the run-time entries follow.
    mnuTp.Design(0, "演示");
  }
  // Each member is built with this form or a parent menu as owner. The entries under mnuXg come
  // out in declaration order: mnuTp, then the separator, then 管理.
  ui::ControlArray<ui::CommandButton> cmdCk{this};
  ui::TextBox txtA{this};
  ui::CommandButton cmdGo{this};
  ui::CommandButton cmdFh{this};
  ui::Menu mnuWj{this, "文件(&F)"};
  ui::Menu mnuTc{&mnuWj, "退出(&T)"};
  ui::Menu mnuXg{this, "相册(&X)"};
  ui::MenuArray mnuTp{&mnuXg};
  ui::Menu mnuFg{&mnuXg, "-"};
  ui::Menu mnuGl{&mnuXg, "管理"};

  std::vector<QString> log;
  void cmdCk_Click(int Index) { log.push_back(QString("click:%1").arg(Index)); }
  void cmdCk_MouseMove(int Index, int Button, int Shift, float X, float Y) {
    log.push_back(QString("move:%1").arg(Index));
  }
  // When set, the Change handler throws. A text change made inside another handler then raises the
  // error from a nested event.
  bool failInChange = false;
  void txtA_Change() {
    if (failInChange) throw rt::RuntimeError(3021, "无当前记录");
  }
  void cmdGo_Click() {
    log.push_back("go");
    txtA.setText("x");        // its Change fails: the whole click stops here
    log.push_back("after");
  }
  // Unload called inside the handler only takes the form out of the loaded set. The handler can
  // still touch its controls until it returns.
  void cmdFh_Click() {
    ui::Unload(*this);
    log.push_back("still here");  // the form lives until the handler returns
    txtA.setText("safe");
  }
  void mnuTc_Click() { log.push_back("tc"); }
  void mnuTp_Click(int Index) { log.push_back(QString("tp:%1").arg(Index)); }
};

// Each test reaches the form through ui::form. The UiTest base supplies the dialogs and exits
// recorders that the tests inspect.
class Arrays : public UiTest {
 protected:
  frmSz& f = ui::form<frmSz>();
};

// Load(5) copies element 0's caption, font size and position, but the new element starts hidden.
// The array is sparse, so UBound is 5 while Count is 3 (elements 0, 1 and 5). Every element's
// events reach the shared handler with its Index, and unloading 5 brings UBound back to 1.
TEST_F(Arrays, LoadCopiesElementZeroAndStartsHidden) {
  auto& b = f.cmdCk.Load(5);
  EXPECT_EQ(b.Caption(), "选择");
  EXPECT_DOUBLE_EQ(b.FontSize(), 12);
  EXPECT_FLOAT_EQ(b.Top(), 120);
  EXPECT_FALSE(b.Visible());
  EXPECT_EQ(b.Index(), 5);
  EXPECT_EQ(f.cmdCk.UBound(), 5);
  EXPECT_EQ(f.cmdCk.LBound(), 0);
  EXPECT_EQ(f.cmdCk.Count(), 3);
  b.setVisible(true);
  qobject_cast<QPushButton*>(b.widget())->click();
  f.cmdCk[1].raiseMouse(f.cmdCk[1].MouseMove, 0, 0, 1, 1);
  EXPECT_EQ(f.log, (std::vector<QString>{"click:5", "move:1"}));
  f.cmdCk.Unload(5);
  EXPECT_EQ(f.cmdCk.UBound(), 1);
}

// An element unloaded from its own Click leaves the array at once and hides its widget. The widget
// is deleted only by a later DoEvents, which the QPointer observes. The menu part checks the same
// for an entry removed by its own action.
TEST_F(Arrays, AnElementUnloadingItselfFromItsOwnClick) {
  auto& b = f.cmdCk.Load(3);
  b.setVisible(true);
  f.cmdCk.Click = [&](int Index) {
    f.cmdCk.Unload(Index);
    f.log.push_back("unloaded");
  };
  QPointer<QWidget> w = b.widget();
  qobject_cast<QPushButton*>(w.data())->click();
  EXPECT_EQ(f.log, (std::vector<QString>{"unloaded"}));
  EXPECT_FALSE(f.cmdCk.exists(3));
  EXPECT_TRUE(w && w->isHidden());  // hidden at once, deleted later
  ui::DoEvents();
  EXPECT_TRUE(w.isNull());
  // A menu entry removing itself from its own Click.
  f.mnuTp.Load(1);
  f.mnuTp.Click = [&](int Index) { f.mnuTp.Unload(Index); };
  f.mnuTp[1].action()->trigger();
  EXPECT_FALSE(f.mnuTp.exists(1));
  // What remains is the design-time entry 0, the separator and 管理.
  EXPECT_EQ(f.mnuXg.items().size(), 3u);
  ui::DoEvents();
}

// The lambda returns the thrown RuntimeError's number, or 0 if nothing is thrown. Loading an index
// already present, unloading design-time element 0, and touching an index never loaded each raise
// their own number.
TEST_F(Arrays, LoadAndUnloadErrors) {
  auto number = [](auto&& fn) {
    try {
      fn();
    } catch (const rt::RuntimeError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { f.cmdCk.Load(1); }), 360);
  EXPECT_EQ(number([&] { f.cmdCk.Unload(0); }), 362);
  EXPECT_EQ(number([&] { f.cmdCk.Unload(9); }), 340);
  EXPECT_EQ(number([&] { f.cmdCk[9]; }), 340);
}

// Run-time entries follow the array's last entry, and items() tracks loads and unloads. Triggering
// a checked entry keeps the check mark. raiseClick on a disabled entry does nothing, so the log
// still holds three entries. PopupMenu records which menu it showed.
TEST_F(Arrays, MenusClickAndGrowAtRunTime) {
  f.mnuTc.action()->trigger();
  f.mnuTp.Load(1).setCaption("风景");
  f.mnuTp.Load(2).setCaption("人物");
  f.mnuTp[2].raiseClick();
  EXPECT_EQ(f.log, (std::vector<QString>{"tc", "tp:2"}));
  // Run-time entries follow the last one, before the separator.
  QStringList shown;
  for (QAction* a : f.mnuXg.qmenu()->actions())
    if (a->isVisible()) shown << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(shown, (QStringList{"演示", "风景", "人物", "-", "管理"}));
  ASSERT_EQ(f.mnuXg.items().size(), 5u);
  EXPECT_EQ(f.mnuXg.items()[2]->Caption(), "人物");
  f.mnuTp.Unload(1);
  EXPECT_EQ(f.mnuXg.items().size(), 4u);
  f.mnuTc.setChecked(true);
  f.mnuTc.action()->trigger();  // choosing it does not change the mark
  EXPECT_TRUE(f.mnuTc.action()->isChecked());
  f.mnuTc.setEnabled(false);
  f.mnuTc.raiseClick();
  EXPECT_EQ(f.log.size(), 3u);
  // A menu with entries fires its Click as it opens.
  int opened = 0;
  f.mnuXg.Click = [&] { ++opened; };
  emit f.mnuXg.qmenu()->aboutToShow();
  EXPECT_EQ(opened, 1);
  f.PopupMenu(f.mnuXg);
  EXPECT_EQ(f.lastPopupMenu(), &f.mnuXg);
}

// The exception from the nested Change unwinds the whole outer Click, so "after" is never logged.
// The boundary catches it and shows one exclamation message, with the error text after a fixed
// prefix and a fixed title. It also runs the registered hook, and later events work normally.
TEST_F(Arrays, ErrorAtTheBoundaryShowsAMessageAndGoesOn) {
  int hookRuns = 0;
  const int hook = ui::addErrorHook([&](const std::exception&) { ++hookRuns; });
  f.failInChange = true;
  qobject_cast<QPushButton*>(f.cmdGo.widget())->click();
  ui::removeErrorHook(hook);
  EXPECT_EQ(f.log, (std::vector<QString>{"go"}));
  ASSERT_EQ(dialogs->messages().size(), 1u);
  EXPECT_EQ(dialogs->lastMessage().prompt, "操作失败：无当前记录");
  EXPECT_EQ(dialogs->lastMessage().title, "操作提示");
  EXPECT_EQ(dialogs->lastMessage().icon, ui::vbExclamation);
  EXPECT_EQ(hookRuns, 1);
  // The program goes on: the next click works.
  f.failInChange = false;
  f.log.clear();
  qobject_cast<QPushButton*>(f.cmdGo.widget())->click();
  EXPECT_EQ(f.log, (std::vector<QString>{"go", "after"}));
}

// Exceptions other than RuntimeError reach the same boundary, and their what() text goes into the
// message.
TEST_F(Arrays, OtherExceptionsAreCaughtToo) {
  f.cmdGo.Click = [] { throw std::runtime_error("disk full"); };
  f.cmdGo.raiseClick();
  EXPECT_EQ(dialogs->lastMessage().prompt, "操作失败：disk full");
}

// ResumeNext runs one step and returns false if it threw, leaving the number in Err. TryStep
// returns the number, or 0 on success. Neither shows a message.
TEST_F(Arrays, ResumeNextSwallowsOneStep) {
  int reached = 0;
  EXPECT_FALSE(ui::ResumeNext([] { throw rt::RuntimeError(53, "文件未找到"); }));
  EXPECT_EQ(ui::Err().Number, 53);
  EXPECT_TRUE(ui::ResumeNext([&] { ++reached; }));
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(ui::TryStep([] { throw rt::RuntimeError(32755, "取消"); }), 32755);
  EXPECT_EQ(ui::TryStep([] {}), 0);
  EXPECT_TRUE(dialogs->messages().empty());
}

// With another form loaded, the unloading form finishes its handler and vanishes from loadedForm
// at once. The next DoEvents deletes it. ui::form then builds a new instance, with an empty log
// and only the two design-time elements.
TEST_F(Arrays, AFormUnloadingItselfInItsHandler) {
  ui::form<ui::Form>();  // another form keeps the program alive
  qobject_cast<QPushButton*>(f.cmdFh.widget())->click();
  EXPECT_EQ(f.log, (std::vector<QString>{"still here"}));
  EXPECT_EQ(ui::loadedForm<frmSz>(), nullptr);
  EXPECT_FALSE(exits.called());
  ui::DoEvents();  // now it is deleted
  frmSz& again = ui::form<frmSz>();
  EXPECT_TRUE(again.log.empty());
  EXPECT_EQ(again.cmdCk.Count(), 2);
}

// When this is the only loaded form, the exit with reason LastFormUnloaded is recorded once the
// handler has returned and DoEvents has run, and only once.
TEST_F(Arrays, LastFormUnloadedFromItsHandlerEndsAfterTheHandler) {
  qobject_cast<QPushButton*>(f.cmdFh.widget())->click();
  ui::DoEvents();
  ASSERT_EQ(exits.reasons.size(), 1u);
  EXPECT_EQ(exits.reasons[0], ui::ExitReason::LastFormUnloaded);
}

// registerForm ties a name to the form type, so forms can be looked up, unloaded and shown by
// name. showForm loads a new visible instance, or returns nullptr for an unknown name.
TEST_F(Arrays, NamedForms) {
  ui::registerForm<frmSz>("frmSz");
  EXPECT_EQ(ui::loadedForm("frmSz"), &f);
  EXPECT_TRUE(ui::unloadForm("frmSz"));
  EXPECT_EQ(ui::loadedForm("frmSz"), nullptr);
  ui::Form* shown = ui::showForm("frmSz");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Visible());
  EXPECT_EQ(ui::loadedForm<frmSz>(), shown);
  EXPECT_EQ(ui::showForm("frmNone"), nullptr);
}

}  // namespace
