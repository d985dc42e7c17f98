// Page 0 图册设置: the settings row (main title, display switches), the album
// catalogue with new and deleted albums, and the database backup.
#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/os/os.h"
#include "platform/runtime/basic.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("操作提示");
const QString kLf2 = QStringLiteral("\n\n");
// Album table names are "tc" and two digits.
constexpr int kMaxAlbumNumber = 99;

QString text(const rt::Variant& v) { return v.isNull() ? QString() : v.toString(); }

// The "v" button's album list without every occurrence of table.
QString withoutAlbum(const QString& list, const QString& table) {
  QString kept;
  const int pieces = int(std::lround(list.size() / 4.0));
  for (int i = 0; i < pieces; ++i) {
    const QString piece = list.mid(i * 4, 4);
    if (piece.compare(table, Qt::CaseInsensitive) != 0) kept += piece;
  }
  return kept;
}

void removeFromAllButton(const QString& table) {
  dao::Recordset v = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan  WHERE 编号 = 'v'"));
  if (v.EOF()) return;
  v.Edit();
  v(qvdata::button::kAlbums) = rt::Variant(withoutAlbum(text(v(qvdata::button::kAlbums).Value()), table));
  v.Update();
}

void removeEntry(ui::ComboBox& list, const QString& table) {
  for (int i = list.ListCount() - 1; i >= 0; --i)
    if (list.List(i).left(4).compare(table, Qt::CaseInsensitive) == 0) list.RemoveItem(i);
  // A list's text that still names the dropped album goes with it.
  if (list.Text().left(4).trimmed().compare(table, Qt::CaseInsensitive) == 0) list.setText(QString());
}

}  // namespace

// ---- main title and display switches -------------------------------------------

void frmSz::txtXt_Change() {
  if (wzcd(txtXt.Text()) > 16) {
    ui::MsgBox(QStringLiteral("标题的汉字数不应超过8个（英文不应超过16个）。"), ui::vbInformation, kTitle);
    txtXt.SetFocus();
  }
  cmdBt.setEnabled(wzcd(txtXt.Text()) < 17);
}

void frmSz::cmdBt_Click() {
  if (cmdBt.Caption() == QStringLiteral("开 始")) {
    txtXt.setLocked(false);
    cmdBt.setCaption(QStringLiteral("保 存"));
    ybc = false;
    return;
  }
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcsz"));
  rs.MoveFirst();
  rs.Edit();
  rs(qvdata::settings::kTitle) = rt::Variant(txtXt.Text());
  rs(qvdata::settings::kShowLabels) = rt::Variant(chkB1[0].Value() == 1);
  rs(qvdata::settings::kFullScreen) = rt::Variant(chkB1[1].Value() == 1);
  rs.Update();
  chkKeep[0] = chkB1[0].Value();
  chkKeep[1] = chkB1[1].Value();
  txtXt.setLocked(true);
  cmdBt.setCaption(QStringLiteral("开 始"));
  ybc = true;
}

void frmSz::chkB1_GotFocus(int) {
  const int a = chkB1[0].Value(), b = chkB1[1].Value();
  if (cmdBt.Caption() != QStringLiteral("开 始")) return;
  ui::MsgBox(QStringLiteral("如果编辑，请先按《开始》按钮。"), ui::vbInformation | ui::vbOKOnly, kTitle);
  chkQuiet = true;
  chkB1[0].setValue(a);
  chkB1[1].setValue(b);
  chkQuiet = false;
}

void frmSz::chkB1_Click(int Index) {
  // The click that follows the focus message must not change the switch either.
  if (chkQuiet || cmdBt.Caption() != QStringLiteral("开 始")) return;
  chkQuiet = true;
  chkB1[Index].setValue(chkKeep[Index]);
  chkQuiet = false;
}

// ---- the album catalogue -------------------------------------------------------

void frmSz::cboFc_Click() {
  const QString name = cboFc.Text().left(4);
  ui::ResumeNext([&] {
    dao::Recordset rs =
        mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"), {rt::Variant(name)});
    if (rs.EOF()) return;
    txtXc.setText(text(rs(qvdata::catalogue::kNumber).Value()));
    txtBc.setText(text(rs(qvdata::catalogue::kTableName).Value()));
    txtTc.setText(text(rs(qvdata::catalogue::kTitle).Value()));
    txt1c.setText(text(rs(qvdata::catalogue::kRemark).Value()));
  });
  const bool demo = name == qvdata::kDemoAlbum;
  cmdFc.setEnabled(!demo);
  cmdFs.setEnabled(!demo);
}

void frmSz::cmdJl_Click() {
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm  ORDER BY [序号]"));
  if (cmdJl.Caption() == QStringLiteral("开 始")) {
    txtBb.setText(QString());
    int n = 1;
    if (!rs.EOF()) {
      rs.MoveLast();
      n = int(rs(qvdata::catalogue::kNumber).Value().toDouble()) + 1;
    }
    // Table names have two digits: no album above 99.
    if (n > kMaxAlbumNumber) {
      ui::MsgBox(QStringLiteral("图册已达99个，不能再建立新图册！"), ui::vbExclamation, kTitle);
      return;
    }
    lblXh.setCaption(QString::number(n));
    txtBa.setText(n > 9 ? QStringLiteral("tc") + QString::number(n) : QStringLiteral("tc0") + QString::number(n));
    txtBb.setText(QStringLiteral("第") + QString::number(n) + QStringLiteral("册"));
    txtBz.setLocked(false);
    txtBz.SetFocus();
    cmdJl.setCaption(QStringLiteral("确 定"));
    cmdSx.setEnabled(true);
    ybc = false;
    return;
  }

  const QString name = txtBa.Text();
  if (!qvdata::isAlbumTableName(name)) return;
  try {
    mekTp::sjk.Execute(qvdata::albumCreateStatement(name));
  } catch (const rt::RuntimeError& e) {
    // Nothing is registered for a table that could not be made.
    ui::MsgBox(QStringLiteral("图册数据表[") + name + QStringLiteral("]建立失败：") + e.message(), ui::vbExclamation,
               kTitle);
    return;
  }
  try {
    rs.AddNew();
    rs(qvdata::catalogue::kNumber) = rt::Variant(int32_t(lblXh.Caption().toInt()));
    rs(qvdata::catalogue::kTableName) = rt::Variant(name);
    rs(qvdata::catalogue::kTitle) = rt::Variant(txtBb.Text());
    rs(qvdata::catalogue::kRemark) = rt::Variant(txtBz.Text());
    rs.Update();
  } catch (const rt::RuntimeError& e) {
    // The catalogue refused the row (a remark too long...): the table goes again.
    rs.CancelUpdate();
    ui::ResumeNext([&] { mekTp::sjk.Execute(QStringLiteral("DROP TABLE ") + dao::Bracket(name)); });
    ui::MsgBox(QStringLiteral("图册数据表[") + name + QStringLiteral("]建立失败：") + e.message(), ui::vbExclamation,
               kTitle);
    return;
  }
  ui::ResumeNext([&] {
    dao::Recordset v = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan  WHERE 编号 = 'v'"));
    if (v.EOF()) return;
    v.Edit();
    v(qvdata::button::kAlbums) = rt::Variant(text(v(qvdata::button::kAlbums).Value()) + name);
    v.Update();
  });
  const QString entry = name + QStringLiteral(" ") + txtBb.Text();
  cboBm.AddItem(entry);
  cboFc.AddItem(entry);
  ui::ResumeNext([&] { datBj.Refresh(); });
  ui::MsgBox(QStringLiteral("新的像册数据表建立完成！"), ui::vbExclamation, kTitle);
  cmdJl.setCaption(QStringLiteral("开 始"));
  txtBz.setLocked(true);
  ybc = true;
}

void frmSz::cmdSx_Click() {
  if (cmdJl.Caption() == QStringLiteral("确 定")) {
    lblXh.setCaption(QString());
    txtBa.setText(QString());
    txtBb.setText(QString());
    txtBz.setText(QString());
    txtBz.setLocked(true);
    cmdJl.setCaption(QStringLiteral("开 始"));
    ybc = true;
    return;
  }
  bool ok = true;
  const double n = rt::Val(lblXh.Caption());
  if (!lblXh.Caption().trimmed().isEmpty() && n == std::floor(n)) {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm WHERE 序号 = ?"),
                                                 {rt::Variant(int32_t(n))});
    if (!rs.EOF()) {
      if (ui::MsgBox(QStringLiteral("撤消（删除）刚才建立的图册数据表吗？") + kLf2 +
                         QStringLiteral("如果是按《确定》；否则按《取消》。"),
                     ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbCancel)
        return;
      const QString name = rs(qvdata::catalogue::kTableName).Value().toString();
      try {
        mekTp::sjk.Execute(QStringLiteral("DROP TABLE ") + dao::Bracket(name));
      } catch (const rt::RuntimeError& e) {
        ui::MsgBox(QStringLiteral("图册数据表[") + name + QStringLiteral("]删除失败：") + e.message(), ui::vbExclamation,
                   kTitle);
        ok = false;
      }
      if (ok) {
        rs.Delete();
        if (xzbm.compare(name, Qt::CaseInsensitive) == 0) xzbm.clear();
        removeEntry(cboBm, name);
        removeEntry(cboFc, name);
        ui::ResumeNext([&] { removeFromAllButton(name); });
        ui::MsgBox(QStringLiteral("刚才建立的图册数据表已经删除！"), ui::vbExclamation, kTitle);
      }
    }
  }
  if (!ok) return;
  txtBa.setText(QString());
  txtBb.setText(QString());
  lblXh.setCaption(QString());
  cmdJl.setCaption(QStringLiteral("开 始"));
  cmdSx.setEnabled(false);
}

void frmSz::cmdFc_Click() {
  if (cmdFc.Caption() == QStringLiteral("编 辑")) {
    txt1c.setLocked(false);
    txt1c.SetFocus();
    cmdFc.setCaption(QStringLiteral("确 定"));
    cmdFs.setCaption(QStringLiteral("撤 消"));
    ybc = false;
    return;
  }
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"),
                                               {rt::Variant(cboFc.Text().left(4))});
  if (!rs.EOF()) {
    rs.Edit();
    rs(qvdata::catalogue::kRemark) = rt::Variant(txt1c.Text());
    rs.Update();
  }
  txt1c.setLocked(true);
  cmdFc.setCaption(QStringLiteral("编 辑"));
  cmdFs.setCaption(QStringLiteral("删 除"));
  ybc = true;
}

void frmSz::cmdFs_Click() {
  if (cmdFs.Caption() == QStringLiteral("撤 消")) {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"),
                                                 {rt::Variant(cboFc.Text().left(4))});
    if (!rs.EOF()) {
      txtXc.setText(text(rs(qvdata::catalogue::kNumber).Value()));
      txtBc.setText(text(rs(qvdata::catalogue::kTableName).Value()));
      txtTc.setText(text(rs(qvdata::catalogue::kTitle).Value()));
      txt1c.setText(text(rs(qvdata::catalogue::kRemark).Value()));
    }
    txt1c.setLocked(true);
    cmdFc.setCaption(QStringLiteral("编 辑"));
    cmdFs.setCaption(QStringLiteral("删 除"));
    ybc = true;
    return;
  }
  const QString t = txtBc.Text();
  if (t.isEmpty()) return;
  // Only an album of the catalogue, never the demo album or a settings table.
  if (!qvdata::isAlbumTableName(t) || t.compare(qvdata::kDemoAlbum, Qt::CaseInsensitive) == 0) return;
  dao::Recordset rs =
      mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm WHERE 表名 = ?"), {rt::Variant(t)});
  if (ui::MsgBox(QStringLiteral("    删除[") + t + QStringLiteral("]") + QStringLiteral("像册数据表吗？") + kLf2 +
                     QStringLiteral("如果“是”，按《确定》；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
    return;
  // The table goes first: when it cannot be dropped the catalogue stays as it is.
  try {
    mekTp::sjk.Execute(QStringLiteral("DROP TABLE ") + dao::Bracket(t));
  } catch (const rt::RuntimeError& e) {
    ui::MsgBox(QStringLiteral("图册数据表[") + t + QStringLiteral("]删除失败：") + e.message(), ui::vbExclamation,
               kTitle);
    return;
  }
  removeEntry(cboFc, t);
  removeEntry(cboBm, t);
  if (!rs.EOF()) rs.Delete();
  txtXc.setText(QString());
  txtBc.setText(QString());
  txtTc.setText(QString());
  txt1c.setText(QString());
  ui::ResumeNext([&] { removeFromAllButton(t); });
  ui::ResumeNext([&] { datBj.Refresh(); });
  if (xzbm.compare(t, Qt::CaseInsensitive) == 0) xzbm.clear();
  cmdFc.setEnabled(false);
  cmdFs.setEnabled(false);
  ui::MsgBox(QStringLiteral("当前[") + t + QStringLiteral("]像册数据表已经删除！"), ui::vbExclamation, kTitle);
}

// ---- entry rules ------------------------------------------------------------------

void frmSz::txtBa_LostFocus() {
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm  WHERE 表名 = ? ORDER BY [序号]"),
                                               {rt::Variant(txtBa.Text())});
  if (!rs.EOF()) {
    ui::MsgBox(QStringLiteral("表名重复，请重新输入！"), ui::vbExclamation, kTitle);
    txtBa.SetFocus();
  }
}

QString frmSz::completeBackupPath(const QString& path) {
  if (path.right(9) == QStringLiteral("\\kwem.mdb") || path.right(9) == QStringLiteral("/kwem.mdb")) return path;
  // The separator the path is written with ("\" only when it has no "/").
  const QString sep = path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')) ? QStringLiteral("\\")
                                                                                           : QStringLiteral("/");
  QString p = path;
  if (!p.endsWith(QLatin1Char('\\')) && !p.endsWith(QLatin1Char('/'))) p += sep;
  return p + qvdata::kDatabaseFile;
}

void frmSz::txtBf_LostFocus() {
  const QString done = completeBackupPath(txtBf.Text());
  if (done != txtBf.Text()) txtBf.setText(done);
}

void frmSz::txtBb_GotFocus() { txtBb.setIMEMode(1); }
void frmSz::txtBz_GotFocus() { txtBz.setIMEMode(1); }
void frmSz::txt1c_GotFocus() { txt1c.setIMEMode(1); }

// ---- backup -----------------------------------------------------------------------

void frmSz::setBackupIdle() {
  txtBf.setLocked(true);
  cmdBb.setCaption(QStringLiteral("编 辑"));
  cmdBk.setCaption(QStringLiteral("开始备份"));
  cmdBk.setEnabled(!txtBf.Text().isEmpty() && osx::FileExists(osx::programFile(qvdata::kBackupBatch)));
  cmdBl.setEnabled(false);
}

namespace {

// A path for a "copy" line: quoted when it holds a blank, so that it stays one path.
QString batchPath(const QString& p) { return p.contains(QLatin1Char(' ')) ? QLatin1Char('"') + p + QLatin1Char('"') : p; }

}  // namespace

void frmSz::cmdBb_Click() {
  dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  rs.MoveFirst();
  if (cmdBb.Caption() == QStringLiteral("编 辑")) {
    txtBf.setLocked(false);
    txtBf.SetFocus();
    cmdBb.setCaption(QStringLiteral("保 存"));
    cmdBk.setCaption(QStringLiteral("撤 消"));
    cmdBk.setEnabled(true);
    cmdBl.setEnabled(true);
    return;
  }
  txtBf_LostFocus();
  const QString path = txtBf.Text();
  // The path goes into two batch lines and names folders to create: a line
  // break, another control character or a double quote in it would make other
  // folders and files than the ones shown. Such a path is refused before
  // anything is stored or created; the edit stays open.
  if (std::any_of(path.begin(), path.end(),
                  [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('"'); })) {
    ui::MsgBox(QStringLiteral("备份路径不能含有换行等控制字符，也不能含有双引号（\"），请重新输入！"), ui::vbExclamation,
               kTitle);
    ui::ResumeNext([&] { txtBf.SetFocus(); });
    return;
  }
  rs.Edit();
  rs(qvdata::settings::kBackupPath) = rt::Variant(path);
  rs.Update();
  rs.Close();
  txtBf.setLocked(true);

  // Every folder of the path, from the outermost in.
  int last = -1;
  for (int i = 0; i < path.size(); ++i) {
    if (path[i] != QLatin1Char('\\') && path[i] != QLatin1Char('/')) continue;
    last = i;
    const QString prefix = path.left(i + 1);
    if (i > 0 && !osx::FolderExists(prefix)) osx::MkDir(prefix);
  }
  const QString folder = path.left(last + 1);
  const QString hf = folder + qvdata::kRestoreBatch;
  const QString bf = osx::programFile(qvdata::kBackupBatch);
  const QString db = osx::programFile(qvdata::kDatabaseFile);
  if (osx::FileExists(hf)) osx::Kill(hf);
  if (osx::FileExists(bf)) osx::Kill(bf);
  osx::writeLines(hf, {QStringLiteral("copy ") + batchPath(path) + QStringLiteral(" ") + batchPath(db)});
  osx::writeLines(bf, {QStringLiteral("copy ") + batchPath(db) + QStringLiteral(" ") + batchPath(path)});
  cmdBb.setCaption(QStringLiteral("编 辑"));
  cmdBk.setCaption(QStringLiteral("开始备份"));
  cmdBk.setEnabled(true);
  cmdBl.setEnabled(false);
}

void frmSz::cmdBl_Click() {
  dlg1.setFileName(QString());
  dlg1.setDialogTitle(QStringLiteral("设置数据库备份路径"));
  dlg1.setFilter(QStringLiteral("MDB文件|*.mdb"));
  dlg1.ShowOpen();
  if (!dlg1.FileName().isEmpty()) txtBf.setText(dlg1.FileName());
}

void frmSz::cmdBk_Click() {
  if (cmdBk.Caption() == QStringLiteral("撤 消")) {
    ui::ResumeNext([&] {
      dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
      rs.MoveFirst();
      txtBf.setText(text(rs(qvdata::settings::kBackupPath).Value()));
    });
    setBackupIdle();
    return;
  }
  if (ui::MsgBox(QStringLiteral("如确实要备份数据库，请按“确定”按钮；否则按“取消”。"), ui::vbOKCancel | ui::vbQuestion,
                 QStringLiteral("备份数据库？")) == ui::vbCancel)
    return;
  const QString bf = osx::programFile(qvdata::kBackupBatch);
  if (!osx::FileExists(bf)) return;
  // The copy runs here and now; a failed copy is told, not passed over. A
  // database file is copied as one committed state of it, read in one read
  // transaction: what another program committed into its write-ahead log is
  // in the copy, and a writer that goes on meanwhile is never half in it. The
  // copy takes the target's name only when whole, so a failed backup leaves
  // the earlier one as it was. Other files of the batch are copied as files.
  bool failed = false;
  QString why;
  try {
    osx::runBatchFile(bf, [](const QString& from, const QString& to) {
      if (dao::IsDatabaseFile(from))
        dao::OpenDatabase(from).CopyTo(to);
      else
        osx::FileCopy(from, to);
    });
  } catch (const rt::RuntimeError& e) {
    failed = true;
    why = e.message();
  } catch (const std::exception& e) {
    failed = true;
    why = QString::fromUtf8(e.what());
  }
  if (failed) ui::MsgBox(QStringLiteral("数据库备份失败：") + why, ui::vbExclamation, kTitle);
}
