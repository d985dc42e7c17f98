// Event rules and properties of the basic controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

// Both events go through sendEvent, which delivers them synchronously, so every handler has run
// before typeKey returns.
void typeKey(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

void typeText(QWidget* w, const QString& s) {
  // Letters map to Qt::Key_A plus their offset, so 'b' becomes Key_A + 1, which is Key_B. Every
  // other character gets key 0 and travels as event text only.
  for (QChar c : s) typeKey(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, QString(c));
}

// Form holding one of each basic control. Every handler logs a short tag plus the state it read,
// for comparison in the tests.
class frmKj : public ui::Form {
 public:
  frmKj() : ui::Form("frmKj") {
    Move(0, 0, 9000, 6000);
    UI_EVENT(txtA, Change);
    UI_EVENT(txtA, KeyPress);
    UI_EVENT(chkA, Click);
    UI_EVENT(optA, Click);
    UI_EVENT(optB, Click);
    UI_EVENT(optC, Click);
    UI_EVENT(lstA, Click);
    UI_EVENT(cboA, Click);
    UI_EVENT(tmrA, Timer);
    UI_EVENT(cmdA, Click);
    UI_EVENT(lblA, MouseDown);
    UI_EVENT(txtA, GotFocus);
    UI_EVENT(txtA, LostFocus);
    // The frame is a separate container, so the option button placed inside it forms a group apart
    // from optA and optB.
    fraA.Move(3000, 0, 3000, 3000);
  }
  ui::TextBox txtA{this};
  ui::CheckBox chkA{this};
  ui::OptionButton optA{this};
  ui::OptionButton optB{this};
  ui::Frame fraA{this};
  // Its parent is the frame, not the form.
  ui::OptionButton optC{&fraA};
  ui::ListBox lstA{this};
  ui::ComboBox cboA{this};
  ui::TimerControl tmrA{this};
  ui::CommandButton cmdA{this};
  ui::Label lblA{this};

  std::vector<QString> log;
  // While nonzero, txtA_KeyPress zeroes digit keys.
  int swallowDigits = 0;
  void txtA_Change() { log.push_back("Change:" + txtA.Text()); }
  void txtA_KeyPress(int& KeyAscii) {
    log.push_back(QString("KeyPress:%1").arg(KeyAscii));
    // A KeyAscii of 0 swallows the key. Subtracting 32 turns 'a' (97) into 'A' (65).
    if (swallowDigits && KeyAscii >= '0' && KeyAscii <= '9') KeyAscii = 0;
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;  // typed in capitals
  }
  void txtA_GotFocus() { log.push_back("GotFocus"); }
  void txtA_LostFocus() { log.push_back("LostFocus"); }
  void chkA_Click() { log.push_back(QString("chk:%1").arg(chkA.Value())); }
  void optA_Click() { log.push_back("optA"); }
  void optB_Click() { log.push_back("optB"); }
  void optC_Click() { log.push_back("optC"); }
  void lstA_Click() { log.push_back(QString("lst:%1").arg(lstA.ListIndex())); }
  void cboA_Click() { log.push_back("cbo:" + cboA.Text()); }
  void tmrA_Timer() { log.push_back("tick"); }
  void cmdA_Click() { log.push_back("cmd"); }
  // The log line records Button, Shift, X and Y; the geometry test reads X and Y in twips.
  void lblA_MouseDown(int Button, int Shift, float X, float Y) {
    log.push_back(QString("down:%1,%2,%3,%4").arg(Button).arg(Shift).arg(X).arg(Y));
  }
};

class Controls : public UiTest {
 protected:
  frmKj& f = ui::form<frmKj>();
  std::vector<QString> take() { return std::exchange(f.log, {}); }
};

using Log = std::vector<QString>;

// Setting the same text again raises nothing. The empty string differs from "甲", so it raises
// "Change:".
TEST_F(Controls, TextChangeFiresForADifferentTextOnly) {
  f.txtA.setText("甲");
  f.txtA.setText("甲");
  f.txtA.setText("");
  EXPECT_EQ(take(), (Log{"Change:甲", "Change:"}));
}

TEST_F(Controls, KeyPressSwallowsAndReplacesKeys) {
  f.swallowDigits = 1;
  // For "a1b", 'a' becomes 'A', '1' (KeyAscii 49) is logged and then swallowed, and 'b' becomes
  // 'B', leaving the text "AB".
  typeText(f.txtA.widget(), "a1b");
  EXPECT_EQ(f.txtA.Text(), "AB");
  // Return arrives as KeyAscii 13 and is the last event logged. It adds nothing to the single-line
  // box, whose text stays "AB".
  typeKey(f.txtA.widget(), Qt::Key_Return, "\r");
  Log log = take();
  EXPECT_EQ(std::count(log.begin(), log.end(), QString("KeyPress:13")), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), QString("KeyPress:49")), 1);
  EXPECT_EQ(log.back(), "KeyPress:13");
  EXPECT_EQ(f.txtA.Text(), "AB");
}

TEST_F(Controls, KeyDownAndKeyUpCarryClassicKeyCodes) {
  std::vector<int> codes;
  // Each entry is KeyCode * 10 + Shift. Delete 46 with no shift gives 460, F1 112 gives 1120, and
  // Shift+A gives 65 * 10 + 1 = 651.
  f.txtA.KeyDown = [&](int& KeyCode, int Shift) { codes.push_back(KeyCode * 10 + Shift); };
  typeKey(f.txtA.widget(), Qt::Key_Delete, "");
  typeKey(f.txtA.widget(), Qt::Key_F1, "");
  typeKey(f.txtA.widget(), Qt::Key_A, "A", Qt::ShiftModifier);
  EXPECT_EQ(codes, (std::vector<int>{460, 1120, 651}));
  // Delete works, and KeyCode 0 cancels it.
  f.txtA.setText("abc");
  // With the caret at 0, Delete removes the 'a'.
  f.txtA.setSelStart(0);
  typeKey(f.txtA.widget(), Qt::Key_Delete, "");
  EXPECT_EQ(f.txtA.Text(), "bc");
  // The handler sets KeyCode to 0, so the next Delete is cancelled and the text stays "bc".
  f.txtA.KeyDown = [](int& KeyCode, int) { KeyCode = 0; };
  typeKey(f.txtA.widget(), Qt::Key_Delete, "");
  EXPECT_EQ(f.txtA.Text(), "bc");
}

TEST_F(Controls, CheckBoxClickFollowsValueAndUserNeverReachesGrey) {
  // Setting 1 twice logs one Click; setting 2 (grey) logs another.
  f.chkA.setValue(1);
  f.chkA.setValue(1);
  f.chkA.setValue(2);
  EXPECT_EQ(take(), (Log{"chk:1", "chk:2"}));
  auto* box = qobject_cast<QCheckBox*>(f.chkA.widget());
  box->click();  // from grey the user's click clears it
  // Starting from grey, user clicks go to 0, then 1, then 0, so clicking never reaches 2.
  box->click();
  box->click();
  EXPECT_EQ(take(), (Log{"chk:0", "chk:1", "chk:0"}));
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
  // Values outside 0..2 are rejected with a runtime error.
  EXPECT_THROW(f.chkA.setValue(3), rt::RuntimeError);
}

TEST_F(Controls, OptionButtonsFormOneGroupPerContainer) {
  f.optA.setValue(true);
  f.optC.setValue(true);  // in the frame: a group of its own
  EXPECT_TRUE(f.optA.Value());
  f.optB.setValue(true);
  // optB shares optA's container, so setting it clears optA, while optC in the frame stays set.
  EXPECT_FALSE(f.optA.Value());
  EXPECT_TRUE(f.optC.Value());
  f.optB.setValue(true);  // already set: no event
  EXPECT_EQ(take(), (Log{"optA", "optC", "optB"}));
  f.optB.setValue(false);  // code can clear them all
  EXPECT_FALSE(f.optA.Value() || f.optB.Value());
  // Clearing by code raised no Click.
  EXPECT_TRUE(take().empty());
  // A user click on a cleared button sets it and raises exactly one Click.
  qobject_cast<QRadioButton*>(f.optA.widget())->click();
  EXPECT_TRUE(f.optA.Value());
  EXPECT_EQ(take(), (Log{"optA"}));
}

TEST_F(Controls, ListIndexSetByCodeFiresClick) {
  f.lstA.AddItem("乙");
  f.lstA.AddItem("甲");
  // Inserting at index 0 puts "丙" first, so the list reads 丙, 乙, 甲 and NewIndex is 0.
  f.lstA.AddItem("丙", 0);
  EXPECT_EQ(f.lstA.NewIndex(), 0);
  // Index 1 is now "乙". The repeated set raises no second Click.
  f.lstA.setListIndex(1);
  f.lstA.setListIndex(1);
  EXPECT_EQ(f.lstA.Text(), "乙");
  f.lstA.RemoveItem(0);  // the chosen item moves up
  EXPECT_EQ(f.lstA.ListIndex(), 0);
  // Only the two setListIndex changes were logged. The move caused by RemoveItem raised no Click,
  // and -1 logs "lst:-1".
  f.lstA.setListIndex(-1);
  EXPECT_EQ(take(), (Log{"lst:1", "lst:-1"}));
  // Reading past the end returns an empty string, while setting an index past the end throws.
  EXPECT_EQ(f.lstA.List(7), "");
  EXPECT_THROW(f.lstA.setListIndex(7), rt::RuntimeError);
  f.lstA.Clear();
  EXPECT_EQ(f.lstA.ListCount(), 0);
}

TEST_F(Controls, SortedListAndItemData) {
  f.lstA.setSorted(true);
  for (QString s : {"c", "A", "b"}) f.lstA.AddItem(s);
  // Items were added as "c", "A", "b" and come back as A, b, c.
  EXPECT_EQ(f.lstA.List(0) + f.lstA.List(1) + f.lstA.List(2), "Abc");
  // Index 2 now holds "c". ItemData stays with that item.
  f.lstA.setItemData(2, 77);
  EXPECT_EQ(f.lstA.ItemData(2), 77);
}

TEST_F(Controls, MultiSelectList) {
  // With MultiSelect 2, each item is selected on its own and SelCount counts both selections.
  f.lstA.setMultiSelect(2);
  for (QString s : {"a", "b", "c"}) f.lstA.AddItem(s);
  f.lstA.setSelected(0, true);
  f.lstA.setSelected(2, true);
  EXPECT_TRUE(f.lstA.Selected(0));
  EXPECT_FALSE(f.lstA.Selected(1));
  EXPECT_EQ(f.lstA.SelCount(), 2);
}

TEST_F(Controls, ComboBoxStyles) {
  f.cboA.AddItem("tc01 风景");
  f.cboA.AddItem("tc02 人物");
  f.cboA.setListIndex(1);
  EXPECT_EQ(f.cboA.Text(), "tc02 人物");
  f.cboA.setText("随便");  // a drop-down combo takes any text
  EXPECT_EQ(f.cboA.ListIndex(), -1);
  // Under style 2, setText must match an entry: "tc01 风景" selects index 0 and logs a Click, and
  // "tc09" throws. The free text set earlier under the drop-down style logged no Click.
  f.cboA.setStyle(2);
  f.cboA.setText("tc01 风景");
  EXPECT_EQ(f.cboA.ListIndex(), 0);
  EXPECT_THROW(f.cboA.setText("tc09"), rt::RuntimeError);
  EXPECT_EQ(take(), (Log{"cbo:tc02 人物", "cbo:tc01 风景"}));
}

TEST_F(Controls, TimerWithIntervalZeroNeverTicks) {
  // fireTick reports whether a tick ran. Interval 0 gives none, 100 gives one, and disabling gives
  // none, so the log holds a single "tick".
  EXPECT_FALSE(f.tmrA.fireTick());
  f.tmrA.setInterval(100);
  EXPECT_TRUE(f.tmrA.fireTick());
  f.tmrA.setEnabled(false);
  EXPECT_FALSE(f.tmrA.fireTick());
  EXPECT_EQ(take(), (Log{"tick"}));
}

TEST_F(Controls, TimerTicksFromTheEventLoop) {
  // With a 1 ms interval, the loop pumps real events in waits of up to 20 ms until a tick is
  // logged or 2000 ms pass.
  f.tmrA.setInterval(1);
  QElapsedTimer t;
  t.start();
  while (f.log.empty() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_FALSE(f.log.empty());
  // Setting the interval back to 0 stops the timer so that no tick reaches later tests.
  f.tmrA.setInterval(0);
}

TEST_F(Controls, GeometryInTwipsAndMouseInTwips) {
  f.lblA.Move(1500, 300, 1500, 450);
  // At 15 twips per pixel, 1500 becomes 100, 300 becomes 20 and 450 becomes 30.
  EXPECT_EQ(f.lblA.widget()->geometry(), QRect(100, 20, 100, 30));
  EXPECT_FLOAT_EQ(f.lblA.Left(), 1500);
  f.lblA.setWidth(1234);  // kept exactly as set
  EXPECT_FLOAT_EQ(f.lblA.Width(), 1234);
  // A left press at pixel (10, 4) with Shift reports Button 1, Shift 1, X 10 * 15 = 150 and Y 4 *
  // 15 = 60.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 4), f.lblA.widget()->mapToGlobal(QPointF(10, 4)),
                    Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(f.lblA.widget(), &press);
  EXPECT_EQ(take(), (Log{"down:1,1,150,60"}));
  // A negative width is rejected.
  EXPECT_THROW(f.lblA.setWidth(-1), rt::RuntimeError);
}

TEST_F(Controls, PictureBoxPixelScaleReachesItsChildren) {
  ui::PictureBox pic{&f};
  pic.Move(0, 0, 3000, 3000);
  ui::Label inner{&pic};
  // ScaleMode 3 makes the picture box's children move in pixels, so the numbers below are applied
  // one to one.
  pic.setScaleMode(3);
  inner.Move(10, 20, 30, 40);  // pixels now
  EXPECT_EQ(inner.widget()->geometry(), QRect(10, 20, 30, 40));
  pic.setScaleMode(1);
  // Back in twips, the 10-pixel left edge reads as 150.
  EXPECT_FLOAT_EQ(inner.Left(), 150);
  EXPECT_FLOAT_EQ(pic.ScaleWidth(), 3000 - 4 * 15);  // the 2-pixel border on each side
}

TEST_F(Controls, ContainerEnabledReachesChildren) {
  f.fraA.setEnabled(false);
  // Disabling the frame disables the child's widget.
  EXPECT_FALSE(f.optC.widget()->isEnabled());
  EXPECT_TRUE(f.optC.Enabled());  // its own property is kept
  f.fraA.setEnabled(true);
  EXPECT_TRUE(f.optC.widget()->isEnabled());
}

TEST_F(Controls, LabelAutoSizeAndAccessKeys) {
  f.lblA.setAutoSize(true);
  // The & marks the access key. The label shows the caption without it.
  f.lblA.setCaption("图片(&P)");
  EXPECT_EQ(qobject_cast<QLabel*>(f.lblA.widget())->text(), "图片(P)");
  const float narrow = f.lblA.Width();
  f.lblA.setCaption("一二三四五六七八九十");
  // With AutoSize on, the longer caption widens the label.
  EXPECT_GT(f.lblA.Width(), narrow);
  // A doubled && keeps one literal &, and a single & is dropped, giving "A&BC".
  EXPECT_EQ(ui::stripAccessKeys("A&&B&C"), "A&BC");
}

TEST_F(Controls, FocusEventsAreNotFiredWhileAMessageBoxIsUp) {
  // The hook runs while the message box is up. A FocusOut sent then is not logged as LostFocus.
  dialogs->onMessage = [&](const ui::MessageRecord&) {
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(f.txtA.widget(), &out);
  };
  ui::MsgBox("提示");
  EXPECT_TRUE(take().empty());
  // Once the box is gone, focus events are logged again.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(f.txtA.widget(), &in);
  EXPECT_EQ(take(), (Log{"GotFocus"}));
}

TEST_F(Controls, ButtonClickAndValue) {
  qobject_cast<QPushButton*>(f.cmdA.widget())->click();
  // Setting Value to true raises Click, just as a press does.
  f.cmdA.setValue(true);
  EXPECT_EQ(take(), (Log{"cmd", "cmd"}));
}

TEST_F(Controls, FontsMapToInstalledFamilies) {
  // Requested family names map to installed ones, and an empty name falls back to a default
  // family.
  EXPECT_EQ(ui::installedFontFamily("宋体"), "AR PL UMing CN");
  EXPECT_EQ(ui::installedFontFamily("楷体_GB2312"), "AR PL UKai CN");
  EXPECT_EQ(ui::installedFontFamily("隶书"), "AR PL UKai CN");
  EXPECT_EQ(ui::installedFontFamily(""), "WenQuanYi Micro Hei");
  // The font is given as name, size and bold. The family is mapped and bold is applied.
  f.lblA.setFont({"楷体_GB2312", 12, true});
  EXPECT_EQ(f.lblA.widget()->font().family(), "AR PL UKai CN");
  EXPECT_TRUE(f.lblA.widget()->font().bold());
}

TEST_F(Controls, ColoursAreClassicBgr) {
  // Colours are BGR: the low byte is red. 0xFF8000 splits into red 0x00, green 0x80 (128) and blue
  // 0xFF (255).
  EXPECT_EQ(ui::toQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(ui::toQColor(0xFF8000), QColor(0, 128, 255));
  EXPECT_EQ(ui::fromQColor(QColor(1, 2, 3)), 0x030201);
  // A system colour resolves through the application palette.
  EXPECT_EQ(ui::toQColor(ui::vbButtonFace), QApplication::palette().color(QPalette::Button));
  EXPECT_LT(ui::vbButtonFace, 0);  // system colours are negative 32-bit values
}

}  // namespace

namespace {

TEST_F(Controls, SetFocusMovesTheFocusWithEvents) {
  // Showing the form and pumping events lets focus changes actually be delivered.
  f.Show();
  QCoreApplication::processEvents();
  f.txtA.SetFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.txtA.hasFocus());
  f.cmdA.SetFocus();
  QCoreApplication::processEvents();
  // Moving focus to cmdA logs LostFocus for txtA after its GotFocus.
  EXPECT_EQ(take(), (Log{"GotFocus", "LostFocus"}));
  f.txtA.setVisible(false);
  // A hidden control cannot take focus, so SetFocus throws.
  EXPECT_THROW(f.txtA.SetFocus(), rt::RuntimeError);
}

}  // namespace

namespace {

TEST_F(Controls, AutomaticDragMovesOntoTheDropTarget) {
  ui::PictureBox picYu{&f};
  picYu.Move(0, 3000, 6000, 3000);
  ui::PictureBox picCq{&f};
  picCq.Move(300, 3300, 900, 600);
  // DragMode 1 starts the drag automatically on a left press.
  picCq.setDragMode(1);
  Log drops;
  picYu.DragDrop = [&](ui::Control& Source, float X, float Y) {
    drops.push_back(QString("%1@%2,%3").arg(&Source == &picCq).arg(X).arg(Y));
    // The handler moves the dragged control to the drop point, so its Left can be checked
    // afterwards.
    Source.Move(X, Y);
  };
  f.Show();
  QWidget* from = picCq.widget();
  const QPointF start = from->mapToGlobal(QPointF(5, 5));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(from, &press);
  // Released over picYu, 200 x 100 pixels inside its drawing area.
  const QPointF target = picYu.containerWidget()->mapToGlobal(QPointF(200, 100));
  QMouseEvent release(QEvent::MouseButtonRelease, from->mapFromGlobal(target), target, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(from, &release);
  // 200 pixels times 15 gives 3000 and 100 times 15 gives 1500, measured in picYu's drawing area.
  // The leading 1 shows that Source was picCq.
  EXPECT_EQ(drops, (Log{"1@3000,1500"}));
  EXPECT_FLOAT_EQ(picCq.Left(), 3000);
}

}  // namespace

namespace {

TEST_F(Controls, DrawnControlsStayBelowWindowedOnes) {
  ui::PictureBox pic{&f};
  ui::Label late{&f};       // declared after the picture box, still below it
  ui::Shape later{&f};      // above the label, below the picture box
  // The test takes a lower index in the container's child list to mean lower in the stacking.
  const auto order = f.containerWidget()->children();
  const auto at = [&](ui::Control& c) { return order.indexOf(c.widget()); };
  EXPECT_LT(at(late), at(pic));
  EXPECT_LT(at(later), at(pic));
  EXPECT_LT(at(late), at(later));
}

}  // namespace

namespace {

TEST_F(Controls, TextSelectionAndMultiLine) {
  f.txtA.setText("编号一二");
  f.txtA.setSelStart(0);
  // Selecting from 0 across the full length makes SelText the whole text.
  f.txtA.setSelLength(int(f.txtA.Text().size()));
  EXPECT_EQ(f.txtA.SelText(), "编号一二");
  f.txtA.setSelStart(2);
  f.txtA.setSelLength(1);
  // Replaces the one selected character at index 2, "一", with "三".
  f.txtA.setSelText("三");
  EXPECT_EQ(f.txtA.Text(), "编号三二");
  ui::TextBox txtBz{&f};
  txtBz.setMultiLine(true);
  // The multi-line box keeps "\r\n" as set.
  txtBz.setText("第一行\r\n第二行");
  EXPECT_EQ(txtBz.Text(), "第一行\r\n第二行");
  // A multi-line box is backed by a QPlainTextEdit.
  EXPECT_EQ(txtBz.widget()->metaObject()->className(), QByteArray("QPlainTextEdit"));
  txtBz.setLocked(true);
  EXPECT_TRUE(txtBz.Locked());
  // IMEMode 3 turns the input method off on the widget.
  txtBz.setIMEMode(3);
  EXPECT_FALSE(txtBz.widget()->testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace

namespace {

TEST_F(Controls, ScrollBarChangeOnCodeAndUser) {
  ui::HScrollBar hsc1{&f};
  hsc1.Move(0, 0, 3000, 250);
  Log log;
  hsc1.Change = [&] { log.push_back(QString("change:%1").arg(hsc1.Value())); };
  hsc1.Scroll = [&] { log.push_back("scroll"); };
  hsc1.setMax(100);
  hsc1.setLargeChange(10);
  hsc1.setValue(40);
  // The repeated 40 raises no Change.
  hsc1.setValue(40);
  // A page step adds LargeChange, 40 + 10 = 50, and raises Change but not Scroll.
  qobject_cast<QScrollBar*>(hsc1.widget())->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(log, (Log{"change:40", "change:50"}));
  // Values above Max (100) are rejected.
  EXPECT_THROW(hsc1.setValue(101), rt::RuntimeError);
}

TEST_F(Controls, SnakingColumnsRunDownThenAcross) {
  f.Show();
  f.lstA.Move(0, 0, 3000, 900);
  // At 900 twips (60 pixels) high, 12 items in 2 columns fill the first column downward before
  // moving across.
  f.lstA.setColumns(2);
  for (int i = 0; i < 12; ++i) f.lstA.AddItem(QString("项%1").arg(i));
  QCoreApplication::processEvents();
  auto* l = qobject_cast<QListWidget*>(f.lstA.widget());
  // Forces the layout so that visualItemRect reports the current positions.
  l->doItemsLayout();
  const QRect first = l->visualItemRect(l->item(0)), second = l->visualItemRect(l->item(1));
  EXPECT_EQ(first.left(), second.left());  // the second item is below the first
  EXPECT_GT(second.top(), first.top());
  const QRect last = l->visualItemRect(l->item(11));
  EXPECT_GT(last.left(), first.left());  // later items moved on to another column
}

TEST_F(Controls, CentredOnTheScreenInTwips) {
  // Centring puts the form at (12000 - 6000) / 2 = 3000 and (9000 - 4500) / 2 = 2250.
  ui::Screen::setSize(12000, 9000);
  EXPECT_FLOAT_EQ(ui::Screen::Width(), 12000);
  ui::Form centred;
  centred.Move(0, 0, 6000, 4500);
  centred.Show();
  EXPECT_FLOAT_EQ(centred.Left(), 3000);
  EXPECT_FLOAT_EQ(centred.Top(), 2250);
}

TEST_F(Controls, PictureBoxAutoSizeFitsThePicture) {
  ui::PictureBox pic{&f};
  pic.setAutoSize(true);
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::red);
  pic.setPicture(ui::Picture(img));
  // 40 pixels plus 4 pixels of border is 44, times 15 gives 660 twips. ScaleHeight counts only the
  // 30 picture pixels.
  EXPECT_FLOAT_EQ(pic.Width(), (40 + 4) * 15);  // with its 2-pixel border
  EXPECT_FLOAT_EQ(pic.ScaleHeight(), 30 * 15);
  // Point(15, 15) in twips is pixel (1, 1) of the red image.
  EXPECT_EQ(pic.Point(15, 15), ui::vbRed);
}

}  // namespace

namespace {

TEST_F(Controls, MaximizedFillsTheScreen) {
  ui::Screen::setSize(9000, 6000);
  ui::Form big;
  big.Move(0, 0, 4500, 3000);
  // WindowState 2 is maximized: the form fills the 9000 x 6000 screen.
  big.setWindowState(2);
  big.Show();
  EXPECT_EQ(big.WindowState(), 2);
  EXPECT_FLOAT_EQ(big.Width(), 9000);
  EXPECT_FLOAT_EQ(big.Height(), 6000);
  // Moving a maximized form throws.
  EXPECT_THROW(big.Move(0, 0, 100, 100), rt::RuntimeError);
  // Restores the normal state before the form is destroyed.
  big.setWindowState(0);
}

}  // namespace

namespace {

TEST_F(Controls, CancelAndDefaultButtonsAnswerEscAndEnter) {
  // The Cancel button answers Esc and the Default button answers Return.
  f.cmdA.setCancel(true);
  ui::CommandButton cmdQd{&f};
  int defaults = 0;
  cmdQd.Click = [&] { ++defaults; };
  cmdQd.setDefault(true);
  f.Show();
  // Emits activated for each QShortcut of the form's window whose key matches, which triggers the
  // button bound to that key.
  auto press = [&](int key) {
    for (QShortcut* sc : f.window()->findChildren<QShortcut*>())
      if (sc->key() == QKeySequence(key)) emit sc->activated();
  };
  press(Qt::Key_Escape);
  press(Qt::Key_Return);
  EXPECT_EQ(take(), (Log{"cmd"}));
  EXPECT_EQ(defaults, 1);
  // With Cancel cleared, Esc activates no button.
  f.cmdA.setCancel(false);
  press(Qt::Key_Escape);
  EXPECT_TRUE(take().empty());
}

}  // namespace

namespace {

// The pointers the windows use: the custom pointer from an icon over a
// control (cleared: no custom pointer), the hourglass over a form and over
// the whole program.
TEST_F(Controls, MousePointersAndTheCustomIcon) {
  // This shadows the fixture's f, but ui::form returns the same loaded instance.
  frmKj& f = ui::form<frmKj>();
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  // Pointer 99 uses the custom icon: the cursor becomes a bitmap whose centre pixel is red.
  f.lblA.setMousePointer(99);
  f.lblA.setMouseIcon(ui::Picture(icon, ui::Picture::Format::Ico));
  EXPECT_EQ(f.lblA.widget()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(f.lblA.widget()->cursor().pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
  // An empty picture removes the bitmap cursor.
  f.lblA.setMouseIcon(ui::LoadPicture());
  EXPECT_NE(f.lblA.widget()->cursor().shape(), Qt::BitmapCursor);
  f.lblA.setMousePointer(0);
  // Pointer 0 leaves no cursor set on the widget.
  EXPECT_FALSE(f.lblA.widget()->testAttribute(Qt::WA_SetCursor));

  // On a form, 11 gives the wait cursor, 13 the busy cursor and 0 the arrow.
  f.setMousePointer(11);
  EXPECT_EQ(f.window()->cursor().shape(), Qt::WaitCursor);
  f.setMousePointer(13);
  EXPECT_EQ(f.window()->cursor().shape(), Qt::BusyCursor);
  f.setMousePointer(0);
  EXPECT_EQ(f.window()->cursor().shape(), Qt::ArrowCursor);

  // Screen-wide pointers use the application's override cursor, and 0 removes it.
  ui::Screen::setMousePointer(11);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui::Screen::setMousePointer(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace

namespace {

// A disabled button or label shows its text greyed, whatever its designed
// text colour; enabled again, the designed colour returns.
TEST(ControlColours, DisabledTextIsGreyed) {
  ui::Form form("frmHs");
  ui::CommandButton cmd{&form};
  ui::Label lbl{&form};
  cmd.setForeColor(ui::vbBlue);
  lbl.setForeColor(ui::vbBlue);
  for (ui::Control* c : {static_cast<ui::Control*>(&cmd), static_cast<ui::Control*>(&lbl)}) {
    QWidget* w = c->widget();
    ASSERT_NE(w, nullptr);
    // Disabled, the text is grey (128, 128, 128) although the fore colour is vbBlue. Enabled
    // again, it shows blue (0, 0, 255).
    c->setEnabled(false);
    EXPECT_EQ(w->palette().color(QPalette::Disabled, w->foregroundRole()), QColor(128, 128, 128));
    c->setEnabled(true);
    EXPECT_EQ(w->palette().color(QPalette::Active, w->foregroundRole()), QColor(0, 0, 255));
  }
}

}  // namespace
