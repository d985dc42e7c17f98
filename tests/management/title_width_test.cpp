// The main title's width rule as the user meets it: typing the title key by
// key, each character counted as the Chinese code page writes it.
#include "management_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class TitleWidth : public ManagementTest {
 protected:
  static void type(ui::TextBox& box, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(box.widget(), &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(box.widget(), &release);
    }
  }
  // Starts editing the title and empties the box.
  frmSz& editTitle() {
    frmSz& f = open();
    f.cmdBt.raiseClick();
    f.txtXt.setText(QString());
    dlg->clearMessages();
    return f;
  }
};

TEST_F(TitleWidth, TypedTitlesAreMeasuredByTheCodePage) {
  struct Case {
    const char* title;
    bool ok;
  } cases[] = {
      // ñ is no character of the code page: it counts 1, so 16 in all
      {"Año nuevo 2024ab", true},
      {"Año nuevo 2024abc", false},
      // pinyin letters are two bytes there: ǚ and ü count 2
      {"lǚ xíng 2024ü", true},  // 1+2+1 +1+2+1+1 +1 +4 +2 = 16
      {"lǚ xíng 2024üa", false},
      {"我的家庭相册abcd", true},
      {"我的家庭相册abcde", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    frmSz& f = editTitle();
    type(f.txtXt, QString::fromUtf8(c.title));
    EXPECT_EQ(f.txtXt.Text(), QString::fromUtf8(c.title));
    EXPECT_EQ(f.cmdBt.Enabled(), c.ok);
    EXPECT_EQ(dlg->prompts().contains(QStringLiteral("标题的汉字数不应超过8个（英文不应超过16个）。")), !c.ok);
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

TEST_F(TitleWidth, AnAcceptedTitleIsStored) {
  frmSz& f = editTitle();
  type(f.txtXt, QStringLiteral("Año nuevo 2024ab"));
  f.cmdBt.raiseClick();
  EXPECT_EQ(setting(QStringLiteral("像册标题")).toString(), QStringLiteral("Año nuevo 2024ab"));
}

}  // namespace
