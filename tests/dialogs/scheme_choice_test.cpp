// The colour scheme dialog's list as the user works it: a choice from the
// list, typing in the box, and the same choice again.
#include "dialogs_fixture.h"

#include <QLineEdit>

#include "support/list_choice.h"

namespace {

class SchemeChoice : public DialogsTest {
 protected:
  frmPs& open() {
    frmPs& f = ui::form<frmPs>();
    f.Show();
    return f;
  }
};

TEST_F(SchemeChoice, ChoosingTheSameSchemeAgainAfterTypingStoresIt) {
  setSetting(QStringLiteral("颜色"), rt::Variant(QStringLiteral("1")));
  frmPs& f = open();
  qvtest::chooseFromList(f.cboFa, QStringLiteral("2"));
  EXPECT_EQ(f.lblBt.Caption(), QStringLiteral("窗口颜色配置方案显示(紫色)"));
  // the user types over the box, then thinks better of it
  QLineEdit* edit = qvtest::comboOf(f.cboFa)->lineEdit();
  edit->setFocus();
  edit->selectAll();
  qvtest::typeInto(f.cboFa, QStringLiteral("4"));
  EXPECT_EQ(f.cboFa.Text(), QStringLiteral("4"));
  qvtest::chooseFromList(f.cboFa, QStringLiteral("2"));
  EXPECT_EQ(edit->text(), QStringLiteral("2 紫色"));
  EXPECT_EQ(f.cboFa.Text(), QStringLiteral("2 紫色"));
  EXPECT_EQ(f.shownScheme(), QStringLiteral("2"));
  f.cmdQd.raiseClick();
  ui::flushUnloadedForms();
  EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), QStringLiteral("2"));
}

}  // namespace
