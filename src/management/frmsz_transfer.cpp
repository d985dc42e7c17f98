// Page 3 图片转存: choosing the pictures of an album, the target (a folder or
// a table of another database), the folder panel's new and deleted folders,
// and the export, copy and move. A move deletes an album row only after its
// picture stands in the target.
#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/os/os.h"
#include "platform/runtime/basic.h"
#include "platform/ui/errors.h"
#include "platform/ui/picture.h"
#include "viewer/mektp.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("操作提示");
// The album's file, attached to the connection of a move into another database.
const QString kAlbumSchema = QStringLiteral("qv_album");
const QString kLf2 = QStringLiteral("\n\n");
// A typed file name names one file in the chosen folder: a name with a path in
// it, or one that is nothing but its ending (".jpg"), is refused.
const QString kBadFileName = QStringLiteral("文件名不能含有“/”、“\\”或控制字符，也不能以“.”开头，请重新输入！");

QString text(const rt::Variant& v) { return v.isNull() ? QString() : v.toString(); }

// True when the file just written holds the row's whole picture. A file that
// came out short (the temporary file could not be written) is removed again,
// so that it is neither counted nor taken for the picture of a moved row.
bool wholePicture(const dao::Recordset& rs, const QString& path) {
  qint64 size = -1;
  ui::ResumeNext([&] { size = rs(qvdata::album::kPicture).FieldSize(); });
  const QFileInfo written(path);
  if (written.isFile() && written.size() == size) return true;
  if (written.isFile() && !written.isSymLink()) ui::ResumeNext([&] { osx::Kill(path); });
  return false;
}

// A file name as a message shows it: control characters as "?".
QString shownName(QString name) {
  for (QChar& c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char('?');
  return name;
}

// Copies a picture field into the target row being added, in pieces, with
// its thumbnail: the one stored with the album row when it is certainly the
// thumbnail of the bytes copied (the picture's lasting identity is the same
// when the thumbnail is read and after the last piece), else one made from
// the bytes copied (a thumbnail that cannot be had is no failure).
void copyPicture(const dao::Field& from, dao::Field& to, const std::function<void()>& beforeBytes) {
  dao::PictureId id;
  QByteArray thumb;
  ui::ResumeNext([&] { thumb = from.Thumbnail(&id); });
  if (beforeBytes) beforeBytes();
  const qint64 size = from.FieldSize();
  QByteArray whole;
  for (qint64 off = 0; off < size; off += qvdata::kChunkSize) {
    const QByteArray piece = from.GetChunk(off, qvdata::kChunkSize);
    if (thumb.isEmpty()) whole += piece;
    to.AppendChunk(piece);
  }
  if (!thumb.isEmpty()) {
    dao::PictureId now;
    ui::ResumeNext([&] { now = from.Identity(); });
    if (!id.lasting() || now != id) {
      // the stored picture changed meanwhile: the thumbnail is of other bytes
      thumb.clear();
      ui::ResumeNext([&] { whole = to.GetChunk(0, to.FieldSize()); });
    }
  }
  if (thumb.isEmpty() && !whole.isEmpty()) ui::ResumeNext([&] { thumb = ui::MakeThumbnail(ui::CheckPicture(whole)); });
  if (!thumb.isEmpty()) ui::ResumeNext([&] { to.SetThumbnail(thumb); });
}

}  // namespace

bool frmSz::plainName(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name == QStringLiteral(".") || name == QStringLiteral(".."))
    return false;
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  return true;
}

bool frmSz::plainFileName(const QString& name) { return plainName(name) && !name.startsWith(QLatin1Char('.')); }

QString frmSz::albumTitle() const { return cboBm.Text().mid(4).trimmed(); }

void frmSz::selectionChanged() {
  fraMb.setEnabled(lstSu.ListCount() > 0);
  ybc = lstSu.ListCount() == 0;
  lbl5.setCaption(QStringLiteral("已选中") + QString::number(lstSu.ListCount()) + QStringLiteral("条"));
}

// ---- the selection ------------------------------------------------------------------------

// The chosen rows' numbers into the selection list; a selection makes step 1.
void frmSz::listNumbers(dao::Recordset& rs) {
  lstSu.Clear();
  while (!rs.EOF()) {
    lstSu.AddItem(text(rs(qvdata::album::kNumber).Value()));
    rs.MoveNext();
  }
  if (lstSu.ListCount() > 0) czbz = 1;
}

// Drops the whole selection and the target shown with it (step 0).
void frmSz::emptySelection() {
  lstSu.Clear();
  cmdQq.setEnabled(false);
  xzfy();
  czbz = 0;
}

void frmSz::cmdQb_Click() {
  if (cboBm.Text().isEmpty() || xzbm.isEmpty()) return;
  if (cmdQb.Caption() == QStringLiteral("本像册全部选中")) {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]"));
    listNumbers(rs);
    cmdXb.setEnabled(false);
    cmdQb.setCaption(QStringLiteral("撤消全部选中"));
    cmdQq.setEnabled(true);
  } else {
    cmdQb.setCaption(QStringLiteral("本像册全部选中"));
    cmdXb.setEnabled(true);
    emptySelection();
  }
  selectionChanged();
}

void frmSz::cmdXb_Click() {
  if (cboBm.Text().isEmpty() || xzbm.isEmpty()) return;
  setMousePointer(11);
  if (cmdXb.Caption() == QStringLiteral("下表选中")) {
    const QString code = lblBx[0].Caption().mid(5, 1);
    const bool all = code == qvdata::button::kAllCode || code.isEmpty();
    dao::Recordset rs =
        all ? mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]"))
            : mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM ") + xzbm +
                                           QStringLiteral(" WHERE InStr(编号, ?) > 0 ORDER BY [序号]"),
                                       {rt::Variant(code)});
    listNumbers(rs);
    cmdQb.setEnabled(false);
    cmdQq.setEnabled(true);
    cmdXb.setCaption(QStringLiteral("撤消选中"));
    if (lstSu.ListCount() > 0) czbz = 1;
  } else {
    cmdXb.setCaption(QStringLiteral("下表选中"));
    cmdQb.setEnabled(true);
    emptySelection();
  }
  selectionChanged();
  setMousePointer(0);
}

void frmSz::lstSu_Click() {
  if (sstFz.Tab() == 1) {
    czbz = lstSu.ListCount() > 0 ? 6 : 5;
    return;
  }
  if (sstFz.Tab() != 3) return;
  if (lstSu.ListCount() > 0 && lstSu.ListIndex() >= 0) lstSu.RemoveItem(lstSu.ListIndex());
  czbz = lstSu.ListCount() > 0 ? 1 : 0;
  lbl5.setCaption(QStringLiteral("已选中") + QString::number(lstSu.ListCount()) + QStringLiteral("条"));
  fraMb.setEnabled(lstSu.ListCount() > 0);
  if (lstSu.ListCount() == 0) ybc = true;
}

// ---- the target ------------------------------------------------------------------------------

void frmSz::optMb_Click(int) {
  ui::ResumeNext([&] { mlcl(); });
  if (optMb[1].Value()) {
    lbl12.setCaption(QStringLiteral("“图片转录”只能在目标表后追加记录。"));
    lbl12.setVisible(true);
  }
  sstFz.moveToTab(picMl);
  picMl.Move(170, 720);
  picMl.setVisible(true);
  fil1.setPattern(optMb[0].Value() ? QStringLiteral("*.jpg;*.bmp") : QStringLiteral("*.mdb"));
  if (optMb[0].Value()) {
    lbl3.setVisible(true);
    czts(4);
    cmdMq.setEnabled(false);
    czbz = 2;
  } else {
    lbl3.setVisible(false);
    czts(3);
    czbz = 12;
  }
  for (ui::CommandButton* b : {&cmdWj, &cmdYd, &cmdFz, &cmdCk[3]}) b->setEnabled(false);
}

void frmSz::cmdMj_Click() {
  if (cmdMj.Caption() == QStringLiteral("新建文件夹")) {
    lblJm.setVisible(true);
    txtJm.setVisible(true);
    txtJm.SetFocus();
    cmdMj.setCaption(QStringLiteral("新建确定"));
    cmdMs.setCaption(QStringLiteral("新建撤消"));
    cmdMs.setEnabled(true);
    czts(10);
    czbz = 5;
    return;
  }
  const QString name = txtJm.Text().trimmed();
  if (name.isEmpty()) {
    ui::MsgBox(QStringLiteral("请填写文件夹名称！"), ui::vbInformation, kTitle);
    txtJm.SetFocus();
    return;
  }
  if (!plainName(name)) {
    // One folder inside the chosen one, never a path elsewhere.
    ui::MsgBox(QStringLiteral("文件夹名称不能含有“/”或“\\”，请重新填写！"), ui::vbInformation, kTitle);
    txtJm.SetFocus();
    return;
  }
  const QString base = txtMl.Text();
  const QString p = base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
  if (!osx::PathExists(p)) {
    if (ui::MsgBox(QStringLiteral("如果确认建立[") + p + QStringLiteral("]文件夹，") + kLf2 +
                       QStringLiteral("请按“确定”按钮；否则按“取消”。"),
                   ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbOK) {
      if (ui::ResumeNext([&] { osx::MkDir(p); })) {
        ui::ResumeNext([&] { dir1.Refresh(); });
        ui::MsgBox(QStringLiteral("[") + p + QStringLiteral("]文件夹已建立！"), ui::vbInformation, kTitle);
      } else {
        ui::MsgBox(QStringLiteral("[") + p + QStringLiteral("]文件夹不能建立：") + ui::Err().Description, ui::vbInformation,
                   kTitle);
      }
    }
  } else {
    ui::MsgBox(QStringLiteral("[") + p + QStringLiteral("]文件夹已存在，不能建立！"), ui::vbInformation, kTitle);
  }
  txtJm.setText(QString());
  txtJm.setVisible(false);
  lblJm.setVisible(false);
  cmdMj.setCaption(QStringLiteral("新建文件夹"));
  cmdMs.setCaption(QStringLiteral("删除文件夹"));
  czts(4);
}

void frmSz::cmdMs_Click() {
  if (cmdMs.Caption() == QStringLiteral("新建撤消")) {
    txtJm.setText(QString());
    txtJm.setVisible(false);
    lblJm.setVisible(false);
    cmdMj.setCaption(QStringLiteral("新建文件夹"));
    cmdMs.setCaption(QStringLiteral("删除文件夹"));
    czts(4);
    return;
  }
  const QString path = txtMl.Text();
  if (path.isEmpty()) return;
  if (ui::MsgBox(QStringLiteral("如果要删除[") + path + QStringLiteral("]文件夹，") + kLf2 +
                     QStringLiteral("   请按“确定”；否则按“取消”。"),
                 ui::vbOKCancel | ui::vbQuestion, QStringLiteral("删除文件夹确认")) != ui::vbOK)
    return;
  if (ui::TryStep([&] { osx::RmDir(path); }) == 0) {
    ui::MsgBox(QStringLiteral("[") + path + QStringLiteral("]文件夹（目录）已删除。"), ui::vbInformation, kTitle);
    ui::ResumeNext([&] {
      QString parent = path;
      while (parent.endsWith(QLatin1Char('/')) && parent.size() > 1) parent.chop(1);
      parent = parent.left(std::max(1, int(parent.lastIndexOf(QLatin1Char('/')))));
      dir1.setPath(parent);
    });
  } else {
    ui::MsgBox(QStringLiteral("不能删除此文件夹（目录），可能其中有文件。"), ui::vbInformation, kTitle);
  }
}

void frmSz::cmdMq_Click() {
  lblLj.setTop(4850);
  lblLj.setCaption(QStringLiteral("目标文件夹路径：") + txtMl.Text());
  lbl3.setTop(5100);
  lbl3.setCaption(QStringLiteral("默认文件名为：\n选定路径＋'\\'＋编号＋序号＋'.jpg' "));
  tsnr = QStringLiteral("操作提示：可根据需要选按各按钮进行图片文件的复制或移动。");
  lblTs.setCaption(tsnr);
  dqml = txtMl.Text();
  for (ui::CommandButton* b : {&cmdWj, &cmdYd, &cmdFz}) b->setEnabled(true);
  picMl.setVisible(false);
  bsxz(false);
  czbz = 4;
}

void frmSz::cmdMx_Click() {
  picMl.setVisible(false);
  xzfy();
  ybc = true;
  czbz = 3;
}

// ---- export, copy and move ----------------------------------------------------------------

void frmSz::cmdWj_Click() {
  if (lstSu.ListCount() == 0) {
    ybc = true;
    return;
  }
  if (txtMl.Text().isEmpty()) {
    ui::MsgBox(QStringLiteral("请先选择要保存图片文件的文件夹。"), ui::vbInformation, kTitle);
    return;
  }
  if (ui::MsgBox(QStringLiteral("要将本图册选中的图片转存成文件吗？") + kLf2 + QStringLiteral("（本操作并不影响原图册中的图片）") +
                     kLf2 + QStringLiteral("如果“是”，按《确定》；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
    return;
  prg3.Move(6345, 5640, 1950, 255);
  prg3.setMin(0);
  prg3.setMax(100);
  prg3.setVisible(true);
  datLr.setDatabaseName(yklj);
  datLr.setRecordSource(ybm);
  datLr.Refresh();
  dao::Recordset rs = datLr.Recordset();
  const int total = std::max(1, rs.RecordCount());
  int written = 0;
  QStringList skipped, refused;
  for (int i = 0; i < lstSu.ListCount(); ++i) {
    const QString entry = lstSu.List(i);
    rs.FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(rt::Val(entry))});
    if (rs.NoMatch()) continue;
    const QString codes = text(rs(qvdata::album::kCodes).Value()).trimmed();
    const QString t = rs(qvdata::album::kCodes).Value().isNull() || text(rs(qvdata::album::kCodes).Value()).isEmpty()
                          ? QStringLiteral("0")
                          : codes;
    const QString base = t + text(rs(qvdata::album::kNumber).Value()) + QStringLiteral(".jpg");
    prg3.setValue(std::min(100.0f, float(i) / float(total) * 100));
    // The code comes from typed records or another database: a default name
    // that would not name one file in the chosen folder is not written.
    if (!plainFileName(base)) {
      refused << shownName(base);
      continue;
    }
    QString name = dqml + QLatin1Char('/') + base;
    if (dctb(rs, name) && wholePicture(rs, name))
      ++written;
    else
      skipped << name.section(QLatin1Char('/'), -1);
  }
  txtMl.setEnabled(false);
  cmdQb.setCaption(QStringLiteral("本像册全部选中"));
  cmdQb.setEnabled(false);
  // The count tells the files made; a name that stood there already, or a
  // file that could not be written whole, is named.
  QString done = QStringLiteral("选定的图片已全部转换成文件，共") + QString::number(written) + QStringLiteral("条");
  if (!skipped.isEmpty())
    done += kLf2 + QStringLiteral("下列文件已存在或不能写入，没有转存：") + kLf2 + skipped.join(QLatin1Char(','));
  if (!refused.isEmpty())
    done += kLf2 + QStringLiteral("下列默认文件名含有“/”、“\\”或控制字符，或以“.”开头，没有转存：") + kLf2 +
            refused.join(QLatin1Char(','));
  ui::MsgBox(done, ui::vbExclamation, kTitle);
  prg3.setVisible(false);
  czts(20);
  ybc = true;
  bsxz(true);
  cmdQq.setEnabled(false);
}

void frmSz::cmdFz_Click() { copyOrMove(cmdFz, QStringLiteral("复制")); }

void frmSz::cmdYd_Click() { copyOrMove(cmdYd, QStringLiteral("移动")); }

// "复 制" and "移 动": to a folder through the file-name prompt (the button
// then reads "已复制" / "已移动"), or to the other database.
void frmSz::copyOrMove(ui::CommandButton& button, const QString& verb) {
  if (lstSu.ListCount() == 0) return;
  if (optMb[0].Value()) {
    fzzb();
    button.setCaption(QStringLiteral("已") + verb);
  } else {
    fzyd(verb);
  }
}

void frmSz::fzzb() {
  fraWm.Move(5370, 4590);
  ui::moveInto(prg3, fraWm);
  prg3.Move(150, 870, 1935, 285);
  lblWm.setCaption(QStringLiteral("输入图册《") + albumTitle() + QStringLiteral("》中序号＝") + lstSu.List(0) +
                   QStringLiteral(" 的保存文件名"));
  wmxh = 0;
  fraWm.setVisible(true);
  txtWm.setText(QString());
  ui::ResumeNext([&] { txtWm.SetFocus(); });
  datLr.setDatabaseName(yklj);
  datLr.setRecordSource(ybm);
  datLr.Refresh();
  cmdFz.setEnabled(false);
  cmdYd.setEnabled(false);
}

void frmSz::cmdWm_Click(int Index) {
  if (Index == 1) {
    fraWm.setVisible(false);
    return;
  }
  // One file in the chosen folder: a name with a path in it is refused as typed.
  if (!plainName(txtWm.Text())) {
    refuseTypedName();
    return;
  }
  txtWm_LostFocus();  // the typed name gets its ".jpg"
  cmdWm[0].setEnabled(false);
  fzyd(cmdFz.Caption() == QStringLiteral("已复制") ? QStringLiteral("复制") : QStringLiteral("移动"));
  cmdWm[0].setEnabled(!txtWm.Text().isEmpty());
}

// A refused name is dropped from the box, as a name that stands there already
// is: what is left of it (".jpg") would only come back at every keystroke.
void frmSz::refuseTypedName() {
  ui::MsgBox(kBadFileName, ui::vbInformation, kTitle);
  txtWm.setText(QString());
  ui::ResumeNext([&] { txtWm.SetFocus(); });
}

void frmSz::txtWm_Change() { cmdWm[0].setEnabled(!txtWm.Text().isEmpty()); }

void frmSz::txtWm_LostFocus() {
  const QString t = txtWm.Text();
  if (t.isEmpty()) return;
  QString done = t;
  if (!t.contains(QLatin1Char('.')))
    done = t + QStringLiteral(".jpg");
  else if (t.right(4) != QStringLiteral(".jpg"))
    done = t.left(t.indexOf(QLatin1Char('.'))) + QStringLiteral(".jpg");
  if (done != t) txtWm.setText(done);
}

void frmSz::fzyd(const QString& mode) {
  cmdQq.setEnabled(false);
  const bool move = mode == QStringLiteral("移动");
  int count = 0;
  if (optMb[0].Value()) {
    if (wmxh < lstSu.ListCount()) {
      QString name = txtWm.Text();
      if (!plainFileName(name)) {
        refuseTypedName();
        return;
      }
      dao::Recordset rs = datLr.Recordset();
      rs.FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(rt::Val(lstSu.List(wmxh)))});
      if (!rs.NoMatch()) {
        QString path = dqml + QLatin1Char('/') + name;
        if (!dctb(rs, path) || !wholePicture(rs, path)) {
          // Nothing written: the picture stays in the album; another name is asked.
          ui::MsgBox(QStringLiteral("文件[") + path.section(QLatin1Char('/'), -1) +
                         QStringLiteral("]已存在或不能写入，请另输入文件名！"),
                     ui::vbInformation, kTitle);
          txtWm.setText(QString());
          ui::ResumeNext([&] { txtWm.SetFocus(); });
          return;
        }
        if (move && !ui::ResumeNext([&] { rs.Delete(); })) {
          // The row cannot be taken from the album (another program holds
          // the file): the file just written goes again, and the same name
          // is offered once more.
          const QString why = ui::Err().Description;
          ui::ResumeNext([&] { osx::Kill(path); });
          ui::MsgBox(QStringLiteral("序号＝") + lstSu.List(wmxh) + QStringLiteral(" 的图片没有移动：") + why + kLf2 +
                         QStringLiteral("这次移动没有完成，图册和文件夹都保持原样。"),
                     ui::vbExclamation, kTitle);
          return;
        }
      }
      ++wmxh;
      if (wmxh < lstSu.ListCount())
        lblWm.setCaption(QStringLiteral("输入图册《") + albumTitle() + QStringLiteral("》中序号＝") + lstSu.List(wmxh) +
                         QStringLiteral(" 的保存文件名："));
      txtWm.setText(QString());
      ui::ResumeNext([&] { txtWm.SetFocus(); });
    }
    if (wmxh < lstSu.ListCount()) return;
    count = wmxh;
    lstSu.Clear();
    lbl5.setCaption(QStringLiteral("已转录完成"));
    cmdFz.setCaption(QStringLiteral("复 制"));
    cmdYd.setCaption(QStringLiteral("移 动"));
    fraWm.setVisible(false);
    sstFz.moveToTab(prg3, 3);
  } else {
    wbk = dao::OpenDatabase(mklj);
    dao::Recordset target = wbk.OpenRecordset(QStringLiteral("SELECT * FROM ") + dao::Bracket(mbbm));
    const int fields = std::min(target.Fields().Count() - 1, 10);
    // The target field that receives the album's picture: one of the mapping
    // rows, and a field that can hold a picture; empty when there is none.
    QString pictureTo;
    for (int j = 1; j <= fields && pictureTo.isEmpty(); ++j) {
      if (dyzd[j][0].isEmpty() || dyzd[j][1].compare(qvdata::album::kPicture, Qt::CaseInsensitive) != 0) continue;
      const int at = target.Fields().IndexOf(dyzd[j][0]);
      if (at >= 0 && target.Fields()[at].Type() == dao::dbLongBinary) pictureTo = dyzd[j][0];
    }
    // A move deletes the album rows: without a place for the picture in the
    // target the pictures would be nowhere. A copy leaves them in the album.
    if (move && pictureTo.isEmpty()) {
      ui::MsgBox(QStringLiteral("字段对应中，图册的“图片”字段没有对应到目标表中能存放图片的字段，") + kLf2 +
                     QStringLiteral("移动后图片将会丢失，所以不能移动！") + kLf2 +
                     QStringLiteral("请重新设置“图片”的对应字段，或改用“复制”。"),
                 ui::vbExclamation, kTitle);
      cmdQq.setEnabled(true);
      return;
    }
    if (ui::MsgBox(QStringLiteral("开始") + mode + QStringLiteral("选中的图片记录吗？") + kLf2 +
                       QStringLiteral("如果是，按“确定”；否则按“取消”。"),
                   ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbCancel)
      return;
    datLr.setDatabaseName(yklj);
    datLr.setRecordSource(ybm);
    datLr.Refresh();
    dao::Recordset source = datLr.Recordset();
    const dao::Database album = datLr.Database();
    // A table of the album's own file (under any of its names: a link to it
    // too) is written through the album's connection: the rows added and the
    // rows deleted are one transaction.
    const bool oneFile = osx::SameFile(yklj, mklj);
    const bool twoFiles = move && !oneFile;
    dao::Database into = oneFile ? album : wbk;
    if (oneFile) target = album.OpenRecordset(QStringLiteral("SELECT * FROM ") + dao::Bracket(mbbm));
    // The command's transaction: whatever ends it before its commit, the
    // target and the album are left as they were.
    struct Transaction {
      dao::Database db;
      ~Transaction() {
        ui::ResumeNext([&] { db.Rollback(); });
      }
    } transaction;
    QString entry;  // the album row being copied; empty outside the rows
    QList<std::pair<int64_t, rt::Variant>> taken;  // the album rows moved: row key and 序号
    bool targetCommitted = false;  // the target's rows are stored, the album's deletions not yet
    int next = 1;
    try {
      // A move into another file is one transaction of one connection: the
      // target as its main file and the album's file attached, so that the
      // target's rows and the album's deletions are committed together (in
      // both files or in neither) while both keep a rollback journal, and
      // the album stays readable while the commit waits for the target's
      // readers (the main file is locked first). Only the rows of the
      // selection are read through the album's own connection; the write
      // lock of the move's transaction keeps every other writer off the
      // album meanwhile.
      if (twoFiles) {
        into = dao::OpenDatabase(mklj);
        into.Attach(yklj, kAlbumSchema);
      }
      transaction.db = into;
      into.BeginTrans();
      // the main file's table of that name (never an album table of the same name)
      if (twoFiles) target = into.OpenRecordset(dao::Bracket(mbbm));
      if (target.RecordCount() > 0) {
        target.MoveLast();
        next = int(target(qvdata::album::kNumber).Value().toDouble()) + 1;
      }
      for (int i = 0; i < lstSu.ListCount(); ++i) {
        entry = lstSu.List(i);
        source.FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(rt::Val(entry))});
        if (source.NoMatch()) continue;
        const int64_t key = source.RowId();
        if (twoFiles && std::any_of(taken.begin(), taken.end(), [&](const auto& t) { return t.first == key; })) continue;
        target.AddNew();
        target(qvdata::album::kNumber) = rt::Variant(int32_t(next));
        for (int j = 1; j <= fields; ++j) {
          if (dyzd[j][1].isEmpty() || dyzd[j][0].isEmpty()) continue;
          dao::Field& from = source(dyzd[j][1]);
          if (from.Value().isNull()) continue;
          dao::Field& to = target(dyzd[j][0]);
          if (to.Type() == dao::dbLongBinary) {
            copyPicture(from, to, beforePictureBytes);
          } else {
            to = from.Value();
          }
        }
        target.Update();
        // The album row goes only when the target row holds the whole picture.
        if (!pictureTo.isEmpty()) {
          target.SetBookmark(target.LastModified());
          if (target(pictureTo).FieldSize() != source(qvdata::album::kPicture).FieldSize())
            throw rt::RuntimeError(3043, QStringLiteral("图片没有完整存入目标表。"));
        }
        ++next;
        ++count;
        if (twoFiles)
          taken << std::make_pair(key, source(qvdata::album::kNumber).Value());
        else if (move)
          source.Delete();
      }
      entry.clear();
      if (twoFiles) {
        // The target's rows are written out and on the disk before the album
        // changes: the commit waits for no reader of the target any more,
        // and holds the album only for the moment of its own writing.
        into.HoldForCommit();
        // SQLite commits the two files as one only when both keep a rollback
        // journal. With a write-ahead log in either file one COMMIT would
        // still write one file's part before the other's, and a failure of
        // the second part (a full disk, an I/O error) would roll back that
        // file alone. So the target's rows are committed first, in a
        // transaction of their own, and the album's deletions follow in a
        // second one: a crash or a failure between the two leaves the rows
        // in both files, never in neither, and a failure says so. (The
        // modes are read inside the transaction, which holds both files:
        // no other program can switch either meanwhile.)
        if (into.WriteAheadLog(QStringLiteral("main")) || into.WriteAheadLog(kAlbumSchema)) {
          into.CommitTrans();
          targetCommitted = true;
          into.BeginTrans();
        }
        const QString remove = QStringLiteral("DELETE FROM ") + dao::Bracket(kAlbumSchema) + QLatin1Char('.') +
                               dao::Bracket(ybm) + QStringLiteral(" WHERE rowid = ? AND 序号 = ?");
        for (const auto& [row, number] : taken) {
          into.Execute(remove, {rt::Variant(row), number});
          // (only when another program changed the row between two commits)
          if (into.RecordsAffected() != 1) throw rt::RuntimeError(dao::kErrRecordDeleted, QStringLiteral("记录已删除。"));
        }
      }
      into.CommitTrans();
    } catch (const rt::RuntimeError& e) {
      ui::ResumeNext([&] { target.CancelUpdate(); });
      ui::ResumeNext([&] { into.Rollback(); });
      if (targetCommitted) {
        // Both hold the pictures now; they are no longer chosen, so that a
        // second move does not add them to the target again.
        lstSu.Clear();
        ui::MsgBox(QStringLiteral("选中的 ") + QString::number(count) +
                       QStringLiteral(" 张图片已复制到目标表，但没有从图册中删除：") + e.message(),
                   ui::vbExclamation, kTitle);
        ui::ResumeNext([&] { bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]")); });
        cmdQq.setEnabled(true);
        return;
      }
      // Nothing is written to either file; the whole selection stays chosen.
      const QString what = entry.isEmpty() ? QStringLiteral("选中的图片") : QStringLiteral("序号＝") + entry + QStringLiteral(" 的图片");
      ui::MsgBox(what + QStringLiteral("没有") + mode + QStringLiteral("：") + e.message() + kLf2 + QStringLiteral("这次") +
                     mode + QStringLiteral("没有完成，图册和目标表都保持原样。"),
                 ui::vbExclamation, kTitle);
      cmdQq.setEnabled(true);
      return;
    }
    lstSu.Clear();
  }
  cboBm.setEnabled(true);
  czts(20);
  bsxz(true);
  ybc = true;
  ui::ResumeNext([&] {
    datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
    bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]"));
  });
  ui::MsgBox(QStringLiteral("图册《") + albumTitle() + QStringLiteral("》中的 ") + QString::number(count) +
                 QStringLiteral(" 张图片已复制完成！"),
             ui::vbInformation, kTitle);
}

// ---- step back -------------------------------------------------------------------------------

void frmSz::cmdQq_Click() {
  lstDy.setVisible(false);
  fraMb.setEnabled(lstSu.ListCount() > 0);
  switch (czbz) {
    case 1:
      lstSu.Clear();
      lstSu_Click();
      cboBm.setEnabled(true);
      cmdQq.setEnabled(false);
      ybc = true;
      czbz = 0;
      czts(2);
      break;
    case 2:
      picMl.setVisible(false);
      optMb[0].setValue(false);
      czbz = 1;
      czts(2);
      break;
    case 3:
      txtMl.setText(QString());
      czbz = 2;
      czts(4);
      break;
    case 4:
      cmdMx_Click();
      picMl.setVisible(true);
      bsxz(true);
      for (ui::CommandButton* b : {&cmdWj, &cmdYd, &cmdFz}) b->setEnabled(false);
      czbz = 3;
      czts(4);
      break;
    case 5:
      cmdMs.setCaption(QStringLiteral("新建撤消"));
      cmdMs_Click();
      czbz = 3;
      czts(2);
      break;
    case 12:
      picMl.setVisible(false);
      optMb[1].setValue(false);
      czbz = 1;
      czts(2);
      break;
    case 13:
      for (int i = 0; i < fil1.ListCount(); ++i)
        if (fil1.Selected(i)) fil1.setSelected(i, false);
      for (ui::Control* c : {static_cast<ui::Control*>(&lblB0), static_cast<ui::Control*>(&lblB1[0]),
                             static_cast<ui::Control*>(&lstSb), static_cast<ui::Control*>(&lbl10)})
        c->setVisible(false);
      lbl7.setVisible(true);
      czbz = 12;
      czts(3);
      break;
    case 14:
      for (int i = 0; i < lstSb.ListCount(); ++i)
        if (lstSb.Selected(i)) lstSb.setSelected(i, false);
      cxdy();
      cmdQx.setVisible(false);
      cmdLr.setVisible(false);
      fil1.setEnabled(true);
      czbz = 13;
      czts(3);
      break;
    case 15:
      for (int i = 0; i <= 20; ++i)
        if (txtYb.exists(i)) txtYb[i].setText(QString());
      syzd.clear();
      lbl3.setCaption(QString());
      cmdLr.setEnabled(false);
      cmdLr.setCaption(QStringLiteral("对应完成"));
      for (ui::CommandButton* b : {&cmdWj, &cmdYd, &cmdFz, &cmdCk[3]}) b->setEnabled(false);
      lstSb_Click();
      czbz = 14;
      czts(5);
      break;
    case 16:
      picMl.setVisible(true);
      czbz = 15;
      czts(7);
      break;
    default:
      break;
  }
}
