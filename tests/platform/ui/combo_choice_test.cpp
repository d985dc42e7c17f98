// A combo box's Click comes from the user's choice in its list, also when the
// entry chosen is the one chosen already; Enter on a typed name is no choice.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "platform/ui/ui.h"
#include "support/list_choice.h"
#include "ui_test_support.h"

namespace {

// Form with two combo boxes that hold the same three entries. Each handler appends one line to
// log, so the tests can compare exactly which events were raised and in what order.
class frmLb : public ui::Form {
 public:
  frmLb() : ui::Form("frmLb") {
    Move(0, 0, 6000, 4000);
    cboA.Move(120, 120, 2400, 300);
    cboB.Move(120, 600, 2400, 300);
    // Style 2 is the list-only style: the controls test shows that setText under it accepts only
    // an entry's text and throws on any other.
    cboB.setStyle(2);
    UI_EVENT(cboA, Click);
    UI_EVENT(cboA, Change);
    UI_EVENT(cboA, KeyPress);
    UI_EVENT(cboB, Click);
    // Each entry starts with its own index digit, so "2 紫色" is entry 2 and the logged text and
    // index can be checked against each other.
    for (const char* s : {"0 默认", "1 蓝色", "2 紫色"}) {
      cboA.AddItem(QString::fromUtf8(s));
      cboB.AddItem(QString::fromUtf8(s));
    }
  }
  ui::ComboBox cboA{this};
  ui::ComboBox cboB{this};
  std::vector<QString> log;
  // Logging both Text and ListIndex shows that the shown text and the chosen index agree at the
  // moment Click runs.
  void cboA_Click() { log.push_back("A:" + cboA.Text() + QString("@%1").arg(cboA.ListIndex())); }
  void cboA_Change() { log.push_back("change:" + cboA.Text()); }
  void cboA_KeyPress(int& KeyAscii) {
    // KeyAscii 13 is the carriage return. Logging it as "enter" lets a test show that Enter raised
    // only a KeyPress and no Click.
    if (KeyAscii == 13) log.push_back("enter");
  }
  void cboB_Click() { log.push_back("B:" + cboB.Text()); }
};

class ComboChoice : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    f.Show();
  }
  frmLb& f = ui::form<frmLb>();
  // std::exchange hands back the log and leaves it empty, so each expectation sees only the events
  // since the previous take.
  std::vector<QString> take() { return std::exchange(f.log, {}); }
};

using Log = std::vector<QString>;

// The same entry is chosen twice on each box, and both styles log two Clicks each, not one.
TEST_F(ComboChoice, ChoosingTheSameEntryAgainRaisesClick) {
  qvtest::chooseFromList(f.cboA, 2);
  qvtest::chooseFromList(f.cboA, 2);
  qvtest::chooseFromList(f.cboB, 1);
  qvtest::chooseFromList(f.cboB, 1);
  EXPECT_EQ(take(), (Log{"A:2 紫色@2", "A:2 紫色@2", "B:1 蓝色", "B:1 蓝色"}));
}

TEST_F(ComboChoice, AChoiceAfterTypingShowsAndReportsTheEntry) {
  qvtest::chooseFromList(f.cboA, 2);
  f.cboA.widget()->setFocus();
  // "5x" matches no entry, so ListIndex drops to -1 and choosing entry 2 afterwards is a real
  // choice again.
  qvtest::typeInto(f.cboA, QStringLiteral("5x"));
  EXPECT_EQ(f.cboA.ListIndex(), -1);
  // Drops the Change events that the typing raised, leaving only the choice to check.
  take();
  qvtest::chooseFromList(f.cboA, 2);
  EXPECT_EQ(take(), (Log{"A:2 紫色@2"}));
  EXPECT_EQ(f.cboA.Text(), QStringLiteral("2 紫色"));
  // The line edit is checked as well, so the chosen entry is displayed and not only reported to
  // Click.
  EXPECT_EQ(qvtest::comboOf(f.cboA)->lineEdit()->text(), QStringLiteral("2 紫色"));
}

TEST_F(ComboChoice, EnterOnATypedEntryNameIsNoChoice) {
  QLineEdit* e = qvtest::comboOf(f.cboA)->lineEdit();
  e->setFocus();
  e->clear();
  qvtest::typeInto(f.cboA, QStringLiteral("1 蓝色"));
  take();
  // The typed text equals entry 1, so ListIndex reads 1 by text match. Even so, Enter logs only
  // "enter" and no Click.
  qvtest::sendKey(e, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(take(), (Log{"enter"}));
  EXPECT_EQ(f.cboA.ListIndex(), 1);
  EXPECT_EQ(f.cboA.Text(), QStringLiteral("1 蓝色"));
}

TEST_F(ComboChoice, ArrowKeysChooseTheNextEntry) {
  qvtest::chooseFromList(f.cboB, 0);
  take();
  // Down from entry 0 moves the choice to entry 1 and raises Click, just as a choice from the list
  // does.
  qvtest::sendKey(f.cboB.widget(), Qt::Key_Down);
  EXPECT_EQ(take(), (Log{"B:1 蓝色"}));
  EXPECT_EQ(f.cboB.ListIndex(), 1);
}

// The second setListIndex(1) changes nothing, so only one Click is logged.
TEST_F(ComboChoice, CodeSettingTheIndexRaisesClickOnlyForAChange) {
  f.cboA.setListIndex(1);
  f.cboA.setListIndex(1);
  EXPECT_EQ(take(), (Log{"A:1 蓝色@1"}));
}

}  // namespace
