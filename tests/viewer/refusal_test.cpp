// Albums another tool rebuilt so that the program's declarations would make
// two of their rows one (an untyped UNIQUE 序号 holding both 3 and "3"): the
// start leaves them as the tool left them, and the main window says so once
// per run of the program and album, after it has shown.
#include "viewer_fixture.h"

#include "data/tables.h"
#include "support/flat_pictures.h"
#include "support/raw_sqlite.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The program's album `table` with two rows and their pictures, then rebuilt
// by another program: 序号 without a type and UNIQUE, 图片 INTEGER, and the
// numbers turned into 3 and the text "3", which only the untyped column
// keeps apart.
void makeAlbumRebuiltWithACollision(const QString& path, const QString& table) {
  {
    dao::Database db = dao::OpenDatabase(path);
    db.Execute(qvdata::albumCreateStatement(table));
    dao::Recordset rs = db.OpenRecordset(table);
    for (int i = 1; i <= 2; ++i) {
      rs.AddNew();
      rs(qvdata::album::kNumber) = rt::Variant(int32_t(i));
      rs(qvdata::album::kPicture).AppendChunk(qvtest::flatJpeg(16 * i, 8));
      rs.Update();
    }
  }
  qvtest::RawSqlite tool(path);
  tool.exec(QStringLiteral("CREATE TABLE %1_new_ (\"序号\" UNIQUE, \"编号\" TEXT, \"大小\" REAL, \"规格\" TEXT, \"日期\" TEXT, "
                           "\"图片\" INTEGER, \"备注\" TEXT)").arg(table));
  tool.exec(QStringLiteral("INSERT INTO %1_new_ SELECT CASE 序号 WHEN 1 THEN 3 ELSE '3' END, 编号, 大小, 规格, 日期, 图片, 备注 "
                           "FROM %1").arg(table));
  tool.exec(QStringLiteral("DROP TABLE %1").arg(table));
  tool.exec(QStringLiteral("ALTER TABLE %1_new_ RENAME TO %1").arg(table));
  ASSERT_EQ(tool.number(QStringLiteral("SELECT count(DISTINCT typeof(序号)) FROM %1").arg(table)), 2);
}

// What the window says of such an album (`album`: how it is named).
QString refusalText(const QString& album) {
  return album + QStringLiteral("的字段类型被其它程序改过。程序要把类型改回来，但那样字段“序号”中会有两条记录的值都是 3，"
                                "所以这个表保持原样，程序暂时不能显示其中的图片。请修改这两条记录中的一条，"
                                "程序下次启动时会再试。");
}

std::vector<std::string> prompts(const std::vector<ui::MessageRecord>& messages) {
  std::vector<std::string> out;
  for (const ui::MessageRecord& m : messages) out.push_back(m.prompt.toStdString());
  return out;
}

}  // namespace

// Two such albums, tc02 in the catalogue as 第2册 and tc03 in no catalogue
// row: one message each, said over the shown window, and the tool's
// statements stay. The window shown again in the same run meets both
// refusals again and says nothing more.
TEST_F(ViewerTest, AnAlbumWhoseValuesRefuseTheProgramsDeclarationsIsSaidOncePerRun) {
  const QString path = folder.databasePath();
  db().Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
  makeAlbumRebuiltWithACollision(path, QStringLiteral("tc02"));
  makeAlbumRebuiltWithACollision(path, QStringLiteral("tc03"));
  qvtest::RawSqlite other(path);
  const auto statements = [&] {
    return other.column("SELECT name || ': ' || sql FROM sqlite_master WHERE name IN ('tc02', 'tc03') ORDER BY name");
  };
  const QList<QByteArray> before = statements();
  ASSERT_EQ(before.size(), 2);

  // whether the window was up when each message came
  std::vector<bool> overTheWindow;
  dlg->onMessage = [&](const ui::MessageRecord&) {
    bool shown = false;
    for (ui::Form* f : ui::Forms()) shown = shown || (dynamic_cast<frmTp*>(f) && f->Visible());
    overTheWindow.push_back(shown);
  };
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    frmTp& f = open();
    ASSERT_TRUE(settle([&] { return f.keeperFinished(); }, 60000));
    // its events delivered, and whatever they left pending done
    ASSERT_TRUE(settle([&] { return !f.housekeepingTimer_.Enabled(); }, 60000));
    ui::Unload(f);
    ui::flushUnloadedForms();
    mekTp::sjk = dao::Database();
    EXPECT_EQ(statements(), before);
  }

  std::vector<std::string> said = prompts(dlg->messages());
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said, prompts({{refusalText("图册《第2册》（数据表 tc02）")}, {refusalText("数据表 tc03")}}));
  for (const ui::MessageRecord& m : dlg->messages()) {
    EXPECT_EQ(m.title, "操作提示");
    EXPECT_EQ(m.style, ui::vbInformation | ui::vbOKOnly);
  }
  EXPECT_EQ(overTheWindow, std::vector<bool>(said.size(), true));
}

// The refusal arrives while a command's message box is up (the box's own
// loop delivers it, and the housekeeping timer ticks under it): nothing is
// said over that box; the refusal is said once the box has closed.
TEST_F(ViewerTest, ARefusalArrivingUnderAnotherMessageBoxIsSaidAfterItCloses) {
  makeAlbumRebuiltWithACollision(folder.databasePath(), QStringLiteral("tc02"));
  frmTp& f = open();
  const QString command = QStringLiteral("另一个命令的消息");
  int underTheBox = -1;
  dlg->responder = [&](const ui::MessageRecord& m) {
    if (m.prompt != command) return ui::vbOK;
    const int before = ui::MessagesShown();
    EXPECT_TRUE(settle([&] { return f.keeperFinished(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.housekeepingTimer_.fireTick());  // the refusal is pending
    underTheBox = ui::MessagesShown() - before;
    return ui::vbOK;
  };
  ui::runHandler([&] { ui::MsgBox(command, ui::vbExclamation, QStringLiteral("操作提示")); });
  EXPECT_EQ(underTheBox, 0);
  ASSERT_TRUE(settle([&] { return !f.housekeepingTimer_.Enabled(); }, 60000));
  EXPECT_EQ(prompts(dlg->messages()), prompts({{command}, {refusalText("数据表 tc02")}}));
}
