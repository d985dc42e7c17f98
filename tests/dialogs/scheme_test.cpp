// The colour scheme dialog: the list, the preview and the swatches, the
// colour choice for scheme "5", storing the choice.
#include "dialogs_fixture.h"

#include "platform/runtime/colour.h"

namespace {

class SchemeDialog : public DialogsTest {
 protected:
  frmPs& open() {
    frmPs& f = ui::form<frmPs>();
    f.Show();
    return f;
  }
  // Chooses a list entry by its number as the user would.
  static void choose(frmPs& f, int number) {
    // Every entry whose text starts with the number is selected, and the last match wins. With
    // entries 0 to 5, each number matches exactly one entry.
    for (int i = 0; i < f.cboFa.ListCount(); ++i)
      if (f.cboFa.List(i).startsWith(QString::number(number))) f.cboFa.setListIndex(i);
  }
  // The row is looked up with a parameter bound to the 序号 text, through a new connection to the
  // program folder's database.
  rt::Variant scheme(const QString& number, const QString& field) {
    dao::Recordset rs =
        db().OpenRecordset(QStringLiteral("SELECT * FROM tcys WHERE 序号 = ?"), {rt::Variant(number)});
    return rs(field).Value();
  }
  // The fields come in a fixed order: window, outer, fill, inner. Whole rows can therefore be
  // compared before and after an action.
  QStringList schemeRow(const QString& number) {
    QStringList l;
    for (const char* f : {"窗体", "外框", "填充", "内框"}) l << scheme(number, QString::fromUtf8(f)).toString();
    return l;
  }
  // The result of ColorValue is dereferenced without a check, so this is only called on text that
  // parses as a colour.
  static ui::Color colourOf(const QString& text) { return ui::Color(*rt::ColorValue(rt::Variant(text))); }
};

// The stored choice is 3, yet the list opens on scheme 0, while lblFa names the stored scheme with
// its name from tcys.
TEST_F(SchemeDialog, OpensOnTheDefaultSchemeAndNamesTheCurrentOne) {
  setSetting(QStringLiteral("颜色"), rt::Variant(QStringLiteral("3")));
  mekTp::sjk = db();
  frmPs& f = open();
  EXPECT_EQ(f.Caption(), QStringLiteral("窗口颜色配置"));
  const QString name3 = scheme(QStringLiteral("3"), QStringLiteral("方案名")).toString();
  EXPECT_EQ(f.lblFa.Caption(), QStringLiteral("当前方案\n[3 ") + name3 + QStringLiteral("]"));
  ASSERT_EQ(f.cboFa.ListCount(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(f.cboFa.List(i), QString::number(i) + QLatin1Char(' ') +
                                   scheme(QString::number(i), QStringLiteral("方案名")).toString());
  EXPECT_EQ(f.cboFa.Text(), QStringLiteral("0 默认"));
  EXPECT_EQ(f.lblBt.Caption(), QStringLiteral("窗口颜色配置方案显示(默认)"));
  EXPECT_EQ(f.shownScheme(), QStringLiteral("0"));
  // The four boxes and their swatches show scheme 0.
  EXPECT_EQ(f.txtYs[0].Text(), scheme("0", QStringLiteral("填充")).toString());
  EXPECT_EQ(f.txtYs[1].Text(), scheme("0", QStringLiteral("内框")).toString());
  EXPECT_EQ(f.txtYs[2].Text(), scheme("0", QStringLiteral("外框")).toString());
  EXPECT_EQ(f.txtYs[3].Text(), scheme("0", QStringLiteral("窗体")).toString());
  EXPECT_EQ(f.lblB0[0].BackColor(), colourOf(f.txtYs[0].Text()));
  EXPECT_EQ(f.lblB2.BackColor(), colourOf(f.txtYs[0].Text()));
  EXPECT_EQ(f.lblB0[1].BackColor(), colourOf(f.txtYs[1].Text()));
  EXPECT_EQ(f.lblB0[2].BackColor(), colourOf(f.txtYs[2].Text()));
  EXPECT_EQ(f.shpCt.FillColor(), colourOf(f.txtYs[3].Text()));
  // The preview is the stored picture of scheme 0.
  EXPECT_FALSE(f.imgXs.Picture().isEmpty());
  EXPECT_FALSE(f.lblTs.Visible());
  EXPECT_TRUE(dlg->messages().empty());
  // Loading the preview must not leave ls.tmp behind in the program folder.
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("ls.tmp"))));
}

TEST_F(SchemeDialog, ChoosingASchemeShowsItsColoursAndTheHintForSchemeFive) {
  frmPs& f = open();
  for (int k = 0; k <= 5; ++k) {
    SCOPED_TRACE(k);
    choose(f, k);
    const QString n = QString::number(k);
    EXPECT_EQ(f.shownScheme(), n);
    EXPECT_EQ(f.lblBt.Caption(), QStringLiteral("窗口颜色配置方案显示(") +
                                     scheme(n, QStringLiteral("方案名")).toString() + QLatin1Char(')'));
    EXPECT_EQ(f.txtYs[3].Text(), scheme(n, QStringLiteral("窗体")).toString());
    EXPECT_EQ(f.shpCt.FillColor(), colourOf(f.txtYs[3].Text()));
    EXPECT_EQ(f.lblB0[2].BackColor(), colourOf(f.txtYs[2].Text()));
    // The hint label appears only for scheme 5.
    EXPECT_EQ(f.lblTs.Visible(), k == 5);
  }
}

// For scheme 2, focusing all four boxes opens no colour dialog. OK stores only the number 2, and
// row 5 stays the same, field by field.
TEST_F(SchemeDialog, OtherSchemesOpenNoColourDialogAndOkStoresOnlyTheNumber) {
  const QStringList five = schemeRow(QStringLiteral("5"));
  frmPs& f = open();
  choose(f, 2);
  for (int i = 0; i < 4; ++i) f.txtYs[i].raiseGotFocus();
  EXPECT_TRUE(dlg->colorRequests().empty());
  f.cmdQd.raiseClick();
  EXPECT_EQ(ui::loadedForm<frmPs>(), nullptr);
  EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), QStringLiteral("2"));
  EXPECT_EQ(schemeRow(QStringLiteral("5")), five);
}

TEST_F(SchemeDialog, SchemeFiveTakesPickedColoursOnOk) {
  frmPs& f = open();
  choose(f, 5);
  const ui::Color before = f.lblB0[2].BackColor();
  // The answer is queued first, and focusing the outer box then opens the dialog with that box's
  // current swatch colour. Pure red is written as "&H00FF&" and pure blue as "&H00FF0000&".
  dlg->answerColor(rt::RGB(255, 0, 0));
  f.txtYs[2].raiseGotFocus();
  ASSERT_EQ(dlg->colorRequests().size(), 1u);
  EXPECT_EQ(dlg->colorRequests()[0].color, before);  // opened with the current colour
  EXPECT_EQ(dlg->colorRequests()[0].title, QStringLiteral("请选择颜色"));
  EXPECT_EQ(f.txtYs[2].Text(), QStringLiteral("&H00FF&"));
  EXPECT_EQ(f.lblB0[2].BackColor(), ui::Color(rt::RGB(255, 0, 0)));
  // The fill box colours both fill swatches; the window box the window swatch.
  dlg->answerColor(rt::RGB(0, 0, 255));
  f.txtYs[0].raiseGotFocus();
  EXPECT_EQ(f.txtYs[0].Text(), QStringLiteral("&H00FF0000&"));
  EXPECT_EQ(f.lblB0[0].BackColor(), ui::Color(rt::RGB(0, 0, 255)));
  EXPECT_EQ(f.lblB2.BackColor(), ui::Color(rt::RGB(0, 0, 255)));
  dlg->answerColor(0xC0C0C0);
  f.txtYs[3].raiseGotFocus();
  // The third request opened with the window colour stored in row 5, converted the same way as the
  // swatches.
  EXPECT_EQ(dlg->colorRequests()[2].color, colourOf(scheme("5", QStringLiteral("窗体")).toString()));
  EXPECT_EQ(f.txtYs[3].Text(), QStringLiteral("&H00C0C0C0&"));
  EXPECT_EQ(f.shpCt.FillColor(), 0xC0C0C0u);
  const QString inner = f.txtYs[1].Text();
  // OK writes the three picked colours into row 5 and stores 5 as the choice. The inner box was
  // never focused, so its stored value keeps the text it showed.
  f.cmdQd.raiseClick();
  EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), QStringLiteral("5"));
  EXPECT_EQ(scheme("5", QStringLiteral("外框")).toString(), QStringLiteral("&H00FF&"));
  EXPECT_EQ(scheme("5", QStringLiteral("填充")).toString(), QStringLiteral("&H00FF0000&"));
  EXPECT_EQ(scheme("5", QStringLiteral("窗体")).toString(), QStringLiteral("&H00C0C0C0&"));
  EXPECT_EQ(scheme("5", QStringLiteral("内框")).toString(), inner);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(SchemeDialog, CancellingTheColourDialogChangesNothing) {
  frmPs& f = open();
  choose(f, 5);
  const QString text = f.txtYs[1].Text();
  const ui::Color colour = f.lblB0[1].BackColor();
  // A cancelled colour dialog still counts as a request, but the box text and the swatch stay as
  // they were.
  dlg->cancelColor();
  f.txtYs[1].raiseGotFocus();
  EXPECT_EQ(dlg->colorRequests().size(), 1u);
  EXPECT_EQ(f.txtYs[1].Text(), text);
  EXPECT_EQ(f.lblB0[1].BackColor(), colour);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(SchemeDialog, CancelAndExitStoreNothing) {
  const QString current = setting(QStringLiteral("颜色")).toString();
  frmPs& f = open();
  choose(f, 5);
  dlg->answerColor(rt::RGB(1, 2, 3));
  f.txtYs[0].raiseGotFocus();
  // Cancel unloads the dialog without storing either the number or the colour picked for row 5.
  f.cmdQx.raiseClick();
  EXPECT_EQ(ui::loadedForm<frmPs>(), nullptr);
  EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), current);
  EXPECT_NE(scheme("5", QStringLiteral("填充")).toString(), rt::ColorText(rt::RGB(1, 2, 3)));

  frmPs& g = open();
  choose(g, 4);
  // cmdGb ends the program, and it also leaves the stored choice unchanged.
  g.cmdGb.raiseClick();
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0], ui::ExitReason::End);
  EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), current);
}

TEST_F(SchemeDialog, AMissingColourShowsAnEmptyBoxAndTheDesignedSwatch) {
  // A NULL outer colour and an empty window colour both give an empty box. Their swatches fall
  // back to the design-time colours, while the inner colour still comes from the row.
  db().Execute(QStringLiteral("UPDATE tcys SET 外框 = NULL, 窗体 = '' WHERE 序号 = '4'"));
  frmPs& f = open();
  choose(f, 4);
  EXPECT_EQ(f.txtYs[2].Text(), QString());
  EXPECT_EQ(f.txtYs[3].Text(), QString());
  EXPECT_EQ(f.lblB0[2].BackColor(), frmPs::kDesignOuter);
  EXPECT_EQ(f.shpCt.FillColor(), frmPs::kDesignWindow);
  EXPECT_EQ(f.lblB0[1].BackColor(), colourOf(f.txtYs[1].Text()));
}

TEST_F(SchemeDialog, ANullPreviewClearsThePicture) {
  db().Execute(QStringLiteral("UPDATE tcys SET 主窗口 = NULL WHERE 序号 = '2'"));
  frmPs& f = open();
  // The dialog opens with scheme 0's picture. Choosing scheme 2, whose preview is NULL, has to
  // clear it.
  EXPECT_FALSE(f.imgXs.Picture().isEmpty());
  choose(f, 2);
  EXPECT_TRUE(f.imgXs.Picture().isEmpty());
}

TEST_F(SchemeDialog, ASchemeWithoutARowIsReported) {
  db().Execute(QStringLiteral("DELETE FROM tcys WHERE 序号 = '3'"));
  frmPs& f = open();
  mekTp::sjk = db();
  const QString shown = f.txtYs[0].Text();
  // Row 3 was deleted before the dialog opened. Setting the text and calling the click handler
  // makes the lookup fail, which shows one information message and leaves the boxes as they were.
  f.cboFa.setText(QStringLiteral("3 计划"));
  f.cboFa_Click();
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("颜色设置数据没找到，请查明原因！"));
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("操作提示"));
  EXPECT_EQ(dlg->lastMessage().icon, ui::vbInformation);
  EXPECT_EQ(f.txtYs[0].Text(), shown);
  // Nothing to store: the number names no scheme.
  const QString current = setting(QStringLiteral("颜色")).toString();
  f.cmdQd.raiseClick();
  EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), current);
}

TEST_F(SchemeDialog, TypedTextStoresOnlyASchemeThatExists) {
  struct Case {
    const char* typed;
    int shown;
    const char* stored;  // expected 颜色 afterwards ("" = unchanged)
    bool dialog;         // a colour box opens the colour dialog
    bool fiveWritten;
  };
  // The columns give the typed text, the scheme shown first, the expected stored number, whether
  // focusing the window box asks for a colour, and whether row 5's window colour is overwritten.
  // Opening the colour dialog follows the scheme shown on screen, while storing follows the typed
  // number.
  const Case cases[] = {
      {"9 自己", 5, "", true, false},       // opens the colour dialog, names no scheme: nothing stored
      {"6", 0, "", true, false},            // the same for any number from 6 up
      {"xyz", 0, "", false, false},         // no number at all
      {"", 1, "", false, false},            // empty text
      {"3", 0, "3", false, false},          // an existing scheme
      {"5", 0, "5", true, false},           // "5" typed over scheme 0: row 5 keeps its colours
      {"5 自定义", 5, "5", true, true},     // scheme 5 on show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from a stored choice of 1, so an empty stored column means the expected
    // value is "1".
    setSetting(QStringLiteral("颜色"), rt::Variant(QStringLiteral("1")));
    const QStringList five = schemeRow(QStringLiteral("5"));
    frmPs& f = open();
    choose(f, c.shown);
    f.cboFa.setText(QString::fromUtf8(c.typed));
    dlg->answerColor(rt::RGB(9, 9, 9));
    // The request count is compared with its value just before the focus event, because requests
    // from earlier cases stay in the list.
    const size_t before = dlg->colorRequests().size();
    f.txtYs[3].raiseGotFocus();
    EXPECT_EQ(dlg->colorRequests().size() > before, c.dialog);
    f.cmdQd.raiseClick();
    ui::flushUnloadedForms();
    const QString stored = *c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("1");
    EXPECT_EQ(setting(QStringLiteral("颜色")).toString(), stored);
    if (c.fiveWritten)
      EXPECT_EQ(scheme("5", QStringLiteral("窗体")).toString(), rt::ColorText(rt::RGB(9, 9, 9)));
    else
      EXPECT_EQ(schemeRow(QStringLiteral("5")), five);
    // Reset the queue for the next case.
    while (dlg->pendingAnswers() > 0) dlg->colorDialog({});
  }
}

}  // namespace
