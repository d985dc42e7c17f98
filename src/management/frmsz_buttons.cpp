// Page 0's category-button editor, the picture viewer frame shared by every
// page, and the two procedures that move pictures between files and fields.
#include <utility>

#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/os/os.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"
#include "platform/ui/errors.h"
#include "platform/ui/picture.h"
#include "viewer/mektp.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("操作提示");
const QString kLf2 = QStringLiteral("\n\n");
const QString kButtonHint = QStringLiteral("操作提示：按钮图片可在“图片处理”中制作");

QString text(const rt::Variant& v) { return v.isNull() ? QString() : v.toString(); }

bool isSystemCode(const QString& code) {
  return !code.isEmpty() && code[0] >= QLatin1Char('1') && code[0] <= QLatin1Char('6');
}

// The temporary JPEG made from a BMP on its way into a field.
QString convertedFile() { return osx::programFile(QStringLiteral("ls2.tmp")); }

}  // namespace

// ---- pictures between files and fields ---------------------------------------------

void frmSz::bctp(const QString& path, dao::Recordset& rs, const QString& fmt, bool replace) {
  // Reads the file at path into the row's picture field. With fmt "j", a path ending in lowercase
  // "bmp" is first re-saved as a quality-80 JPEG in the temporary file, and that file is read
  // instead; "a.BMP" is read as it is. With replace the method opens and updates the row itself.
  // Otherwise the caller must already hold the row in add or edit mode and store it afterwards, as
  // anbc does.
  QString source = path;
  bool converted = false;
  // The guard's destructor removes the temporary JPEG on every way out, including the early return
  // for an empty file and a thrown error. converted is set before Save so that a failed save still
  // has its partial file removed.
  struct Cleanup {
    bool* converted;
    ~Cleanup() {
      if (*converted && osx::FileExists(convertedFile())) ui::ResumeNext([] { osx::Kill(convertedFile()); });
    }
  } cleanup{&converted};
  if (fmt == QStringLiteral("j") && path.right(3) == QStringLiteral("bmp")) {
    savJ1.setPicture(ui::LoadPicture(path));
    savJ1.setFileName(convertedFile());
    savJ1.setQuality(80);
    converted = true;
    savJ1.Save();
    source = convertedFile();
  }
  osx::BinaryFile f(source, osx::BinaryFile::Mode::Read);
  const qint64 n = f.Length();
  // An empty file changes nothing: the row is not even opened for editing.
  if (n == 0) return;
  if (replace) rs.Edit();
  dao::Field& fld = rs(qvdata::album::kPicture);
  // The bytes go in file order: one short piece, then whole chunks. With a chunk size of 1024 and
  // 2500 bytes, rest is 452 and whole is 2, so pieces of 452, 1024 and 1024 bytes are appended.
  const qint64 whole = n / qvdata::kChunkSize;
  const qint64 rest = n % qvdata::kChunkSize;
  if (rest > 0) fld.AppendChunk(f.Get(rest));
  for (qint64 i = 0; i < whole; ++i) fld.AppendChunk(f.Get(qvdata::kChunkSize));
  if (replace) rs.Update();
}

// Writes the row's picture field to the temporary picture file in chunk-sized reads, then renames
// that file to name. Returns whether the rename went through. Errors while writing are swallowed,
// so a failed write shows only as a failed rename or a partial file.
bool frmSz::dctb(const dao::Recordset& rs, QString& name) {
  const QString tmp = qvdata::kTempPictureFile;
  ui::ResumeNext([&] {
    osx::BinaryFile f(tmp, osx::BinaryFile::Mode::Write);
    const qint64 size = rs(qvdata::album::kPicture).FieldSize();
    for (qint64 off = 0; off < size; off += qvdata::kChunkSize)
      f.Put(rs(qvdata::album::kPicture).GetChunk(off, qvdata::kChunkSize));
    f.Close();
  });
  // The check is case-sensitive: "a.JPG" becomes "a.JPG.jpg". The caller's name is changed in
  // place.
  if (name.right(4) != QStringLiteral(".jpg")) name += QStringLiteral(".jpg");
  return ui::ResumeNext([&] { osx::Name(tmp, name); });
}

// ---- the button editor ---------------------------------------------------------------

bool frmSz::editingButton() const {
  // True while an addition (caption 保 存) or a change (caption 确 定) is open. The code check and the
  // album list act only then.
  return cmdQu.Caption() != QStringLiteral("添 加") || cmdBj.Caption() != QStringLiteral("修 改");
}

// A picture counts as newly chosen only while the viewer is open on a file (tply "w") and
// cmdAz_Click has kept that file in anwj, which it does on page 0 alone.
bool frmSz::buttonFileShown() const {
  return fraCk.Visible() && tply == QStringLiteral("w") && !anwj.isEmpty();
}

void frmSz::lockButtonBoxes(bool locked) {
  for (ui::TextBox* b : {&txtX1, &txtB1, &txtM1, &txtC1}) b->setLocked(locked);
}

// Shows the button row at datBj's position: its four values and its picture, with tcanjl reopened
// on the same row. Any open addition or change is dropped from the captions and flags.
void frmSz::anjl() {
  dao::Recordset& rs = datBj.Recordset();
  // Each box takes its field unless the field is Null or cannot be read.
  const std::pair<ui::TextBox*, QString> boxes[] = {{&txtX1, qvdata::button::kNumber},
                                                    {&txtB1, qvdata::button::kCode},
                                                    {&txtM1, qvdata::button::kName},
                                                    {&txtC1, qvdata::button::kAlbums}};
  // A Null or unreadable field leaves its box with the text it had, so a box can still show a
  // value of the row shown before.
  for (const auto& [box, field] : boxes)
    ui::ResumeNext([&] {
      const rt::Variant v = rs(field).Value();
      if (!v.isNull()) box->setText(v.toString());
    });
  mekTp::zrtp(rs, qvdata::button::kPicture, imgWj);
  // The viewer now shows the stored picture and no chosen file is left to take, so the take button
  // is switched off.
  tply = QStringLiteral("s");
  anwj.clear();
  cmdAq.setEnabled(false);
  ui::ResumeNext([&] { chkCk_Click(); });
  // The row shown: found by its number and its code (codes are unique).
  ui::ResumeNext([&] {
    // tcanjl is the row the editor writes; it stays the old one if this query fails.
    tcanjl = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 序号 = ? AND 编号 = ?"),
                                      {rs(qvdata::button::kNumber).Value(), rs(qvdata::button::kCode).Value()});
  });
  tcanNew = false;
  cmdQu.setCaption(QStringLiteral("添 加"));
  cmdQu.setEnabled(true);
  cmdBj.setCaption(QStringLiteral("修 改"));
  // Preset buttons can be neither changed nor deleted.
  const bool system = isSystemCode(txtB1.Text());
  cmdBj.setEnabled(!system);
  if (!fraCk.Visible()) cmdCk[4].setEnabled(true);
  cmdSn.setEnabled(!system);
}

void frmSz::cmdQu_Click() {
  // A button needs an album to belong to, so adding is refused while tcbm has no row.
  if (mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcbm")).EOF()) {
    ui::MsgBox(QStringLiteral("请先建立图册。"), ui::vbOKOnly | ui::vbQuestion, kTitle);
    return;
  }
  // The second press (caption 保 存) stores the new row.
  if (cmdQu.Caption() != QStringLiteral("添 加")) {
    anbc();
    return;
  }
  tcanjl = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"));
  // The new number is one past the highest: numbers 1, 2 and 5 give 6, and an empty table gives 1.
  // A second recordset finds the last row, so tcanjl can go straight to AddNew.
  int n = 1;
  if (!tcanjl.EOF()) {
    dao::Recordset top = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"));
    top.MoveLast();
    n = int(top(qvdata::button::kNumber).Value().toDouble()) + 1;
  }
  tpwj.clear();
  anwj.clear();
  tcanjl.AddNew();
  // tcanNew tells anbc and txtB1_Change that the row has no stored code yet.
  tcanNew = true;
  cmdQu.setCaption(QStringLiteral("保 存"));  // the code box's check runs while adding
  txtX1.setText(QString::number(n));
  txtB1.setText(QString());
  txtM1.setText(QString());
  txtC1.setText(QString());
  lockButtonBoxes(false);
  txtB1.SetFocus();
  cmdSn.setCaption(QStringLiteral("取 消"));
  cmdSn.setEnabled(true);
  cmdCk[4].setEnabled(true);
  cmdBj.setEnabled(false);
  // The viewer is closed so that the new button's picture is chosen afresh through cmdCk[4].
  if (fraCk.Visible()) fraCk.setVisible(false);
  lblTs.setCaption(kButtonHint);
  tsnr = kButtonHint;
  // ybc stays false while the addition is open; anbc and cmdSn_Click set it again.
  ybc = false;
}

void frmSz::cmdBj_Click() {
  // Checked before the caption, so even the confirming press for a preset button is refused.
  if (isSystemCode(txtB1.Text())) {
    ui::MsgBox(QStringLiteral("系统预设的按钮，不能修改！"), ui::vbOKOnly | ui::vbQuestion, kTitle);
    return;
  }
  if (cmdBj.Caption() != QStringLiteral("修 改")) {
    anbc();
    return;
  }
  // Nothing shown in the editor: nothing to change.
  if (tcanjl.IsNothing() || tcanjl.EOF() || txtX1.Text().isEmpty()) return;
  // The row stays in edit mode until anbc updates it or cmdSn_Click cancels it.
  tcanjl.Edit();
  lockButtonBoxes(false);
  cmdBj.setCaption(QStringLiteral("确 定"));
  cmdSn.setCaption(QStringLiteral("取 消"));
  cmdQu.setEnabled(false);
  cmdCk[4].setEnabled(true);
  // Only a file chosen in the viewer can be taken; the stored picture is kept as it is.
  cmdAq.setEnabled(buttonFileShown());
  lblTs.setCaption(kButtonHint);
  tsnr = kButtonHint;
  ybc = false;
}

void frmSz::anbc() {
  struct Item {
    ui::TextBox* box;
    const char* name;
  };
  // The first empty box in this order is named in the message and gets the focus, and nothing is
  // stored.
  const Item items[] = {{&txtX1, "序号"}, {&txtB1, "编号"}, {&txtM1, "名称"}, {&txtC1, "相关图册"}};
  for (const Item& it : items) {
    if (it.box->Text().isEmpty()) {
      ui::MsgBox(QStringLiteral("数据没填全，请重新进行！") + kLf2 + QStringLiteral("没填写的项目：(") +
                     QString::fromUtf8(it.name) + QStringLiteral(")"),
                 ui::vbOKOnly | ui::vbExclamation, kTitle);
      it.box->SetFocus();
      return;
    }
  }
  // The number must be a whole number the field can hold.
  bool numberOk = false;
  // "12 " passes as 12, while "1.5", "abc" and numbers beyond the int range fail.
  const int number = txtX1.Text().trimmed().toInt(&numberOk);
  if (!numberOk) {
    ui::MsgBox(QStringLiteral("序号必须是整数，请重新输入！"), ui::vbOKOnly | ui::vbExclamation, kTitle);
    txtX1.SetFocus();
    return;
  }
  bool hasPicture = false;
  // A picture field that cannot be read counts as empty.
  ui::ResumeNext([&] { hasPicture = tcanjl(qvdata::button::kPicture).FieldSize() > 0; });
  const bool newPicture = buttonFileShown();
  // OK goes on and stores the row without a picture. Cancel keeps the addition or change open.
  if (!newPicture && !hasPicture) {
    if (ui::MsgBox(QStringLiteral("按钮图片没录入，如果以后另行录入，请按“确定”；") + kLf2 +
                       QStringLiteral("如果现在录入，请按“取消”。"),
                   ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbCancel)
      return;
  }
  // A change whose edit mode was ended elsewhere is reopened. A new row is still in add mode from
  // cmdQu_Click.
  if (!tcanNew && tcanjl.EditMode() == dao::dbEditNone) tcanjl.Edit();
  tcanjl(qvdata::button::kNumber) = rt::Variant(int32_t(number));
  tcanjl(qvdata::button::kCode) = rt::Variant(txtB1.Text());
  tcanjl(qvdata::button::kName) = rt::Variant(txtM1.Text());
  tcanjl(qvdata::button::kAlbums) = rt::Variant(txtC1.Text());
  // Only a file chosen for this addition or change replaces the picture;
  // otherwise the stored bytes stay.
  if (newPicture) bctp(anwj, tcanjl, QStringLiteral("j"));
  tcanjl.Update();
  anwj.clear();
  // Kept for reopening the stored row once the data control is refreshed.
  const rt::Variant code(txtB1.Text());
  ui::ResumeNext([&] { datBj.Refresh(); });
  lockButtonBoxes(true);
  cmdQu.setCaption(QStringLiteral("添 加"));
  cmdBj.setCaption(QStringLiteral("修 改"));
  cmdSn.setCaption(QStringLiteral("删 除"));
  cmdSn.setEnabled(false);
  cmdQu.setEnabled(true);
  cmdBj.setEnabled(true);
  ybc = true;
  tcanNew = false;
  // tcanjl is reopened on the stored row by its number and code, so a later change edits that row
  // and not the add buffer.
  tcanjl = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 序号 = ? AND 编号 = ?"),
                                    {rt::Variant(int32_t(number)), code});
}

void frmSz::cmdSn_Click() {
  // The button has two roles. 删 除 deletes the row in tcanjl; any other caption (取 消) drops the
  // open addition or change.
  if (cmdSn.Caption() == QStringLiteral("删 除")) {
    if (tcanjl.IsNothing() || tcanjl.EOF()) return;
    const QString code = text(tcanjl(qvdata::button::kCode).Value());
    if (ui::MsgBox(QStringLiteral("删除本像册按钮吗？(编号＝") + code + QStringLiteral(")") + kLf2 +
                       QStringLiteral("如果是按《确定》；否则按《取消》。"),
                   ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
      return;
    fraCk.setVisible(false);
    // A failed delete is swallowed; the list, grid and boxes are reset either way.
    ui::ResumeNext([&] { tcanjl.Delete(); });
    lstBh.Clear();
    // The code list is rebuilt as "code name" lines in number order.
    ui::ResumeNext([&] {
      dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"));
      while (!rs.EOF()) {
        lstBh.AddItem(text(rs(qvdata::button::kCode).Value()) + QStringLiteral(" ") +
                      text(rs(qvdata::button::kName).Value()));
        rs.MoveNext();
      }
    });
    ui::ResumeNext([&] { datBj.Refresh(); });
    for (ui::TextBox* b : {&txtX1, &txtB1, &txtM1, &txtC1}) b->setText(QString());
    // An empty tcanjl makes cmdBj_Click and this delete path return at once until another row is
    // shown.
    tcanjl = dao::Recordset();
    cmdBj.setEnabled(false);
    cmdSn.setEnabled(false);
    return;
  }
  // 取 消: the begun addition or change is dropped.
  anwj.clear();
  ui::ResumeNext([&] {
    // Dropping the add or edit buffer stores nothing, and a new row never reaches the table.
    if (!tcanjl.IsNothing() && tcanjl.EditMode() != dao::dbEditNone) tcanjl.CancelUpdate();
  });
  tcanNew = false;
  cmdQu.setCaption(QStringLiteral("添 加"));
  cmdBj.setCaption(QStringLiteral("修 改"));
  // The boxes and tcanjl go back to the row at datBj's position. A field that cannot be read
  // leaves its box as it was.
  dao::Recordset& rs = datBj.Recordset();
  ui::ResumeNext([&] { txtX1.setText(text(rs(qvdata::button::kNumber).Value())); });
  ui::ResumeNext([&] { txtB1.setText(text(rs(qvdata::button::kCode).Value())); });
  ui::ResumeNext([&] { txtM1.setText(text(rs(qvdata::button::kName).Value())); });
  ui::ResumeNext([&] { txtC1.setText(text(rs(qvdata::button::kAlbums).Value())); });
  ui::ResumeNext([&] {
    tcanjl = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 序号 = ? AND 编号 = ?"),
                                      {rs(qvdata::button::kNumber).Value(), rs(qvdata::button::kCode).Value()});
  });
  // The viewer, if open, goes back to that row's stored picture.
  if (fraCk.Visible()) {
    mekTp::zrtp(rs, qvdata::button::kPicture, imgWj);
    tply = QStringLiteral("s");
    ui::ResumeNext([&] { chkCk_Click(); });
  }
  lockButtonBoxes(true);
  cmdSn.setCaption(QStringLiteral("删 除"));
  cmdQu.setEnabled(true);
  cmdBj.setEnabled(true);
  ybc = true;
}

void frmSz::optAp_Click(int Index) {
  ui::ResumeNext([&] {
    // Index 1 sorts the buttons by code; any other index sorts them by number.
    bindAlbum(QStringLiteral("SELECT * FROM tcan ORDER BY ") + (Index == 1 ? QStringLiteral("[编号]") : QStringLiteral("[序号]")));
  });
}

// Fills the code list with every button as "code name". A button whose album list contains the
// chosen album xzbm, ignoring case, shows as "code {name}". With no album chosen, no button is
// marked.
void frmSz::optP2_Click(int Index) {
  lstBh.setBackColor(0xFFFFFF);
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [") +
                                               (Index == 1 ? QStringLiteral("编号") : QStringLiteral("序号")) +
                                               QStringLiteral("]"));
  lstBh.Clear();
  while (!rs.EOF()) {
    const QString code = text(rs(qvdata::button::kCode).Value());
    const QString nm = text(rs(qvdata::button::kName).Value());
    if (!xzbm.isEmpty() && text(rs(qvdata::button::kAlbums).Value()).contains(xzbm, Qt::CaseInsensitive))
      lstBh.AddItem(code + QStringLiteral(" {") + nm + QStringLiteral("}"));
    else
      lstBh.AddItem(code + QStringLiteral(" ") + nm);
    rs.MoveNext();
  }
}

// Runs on each change of the code box, but only while an addition or change is open.
void frmSz::txtB1_Change() {
  if (!editingButton()) return;
  ui::ResumeNext([&] {
    QString old;
    // The row's stored code, or empty for a new row, is the one value allowed to match itself.
    ui::ResumeNext([&] { old = text(tcanjl(qvdata::button::kCode).Value()); });
    if (tcanNew) old.clear();
    const QString typed = txtB1.Text();
    dao::Recordset rs =
        mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = ?"), {rt::Variant(typed)});
    // A code held by another row is refused and the box goes back to the stored code. That setText
    // runs this handler again, and because the restored code equals old, the second run shows
    // nothing.
    if (!rs.EOF() && typed != old) {
      ui::MsgBox(QStringLiteral("编号不能重复，重来！（已有：") + text(rs(qvdata::button::kName).Value()) +
                     QStringLiteral("＝") + text(rs(qvdata::button::kCode).Value()) + QStringLiteral("）"),
                 ui::vbOKOnly | ui::vbExclamation, kTitle);
      txtB1.setText(old);
      txtB1.SetFocus();
    }
  });
}

void frmSz::txtB1_GotFocus() { txtB1.setIMEMode(3); }

void frmSz::txtB1_KeyDown(int& KeyCode, int) {
  ui::ResumeNext([&] {
    // Enter and Down move to the name box; Up moves to the number box.
    if (KeyCode == 13 || KeyCode == 40) txtM1.SetFocus();
    else if (KeyCode == 38) txtX1.SetFocus();
  });
}

void frmSz::txtB1_LostFocus() { lstBh.setVisible(false); }

// While an addition or change is open, the list pops up above the album box with every album table
// name, for lstBh_Click to append.
void frmSz::txtC1_GotFocus() {
  if (!editingButton()) return;
  lstBh.Clear();
  dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kCatalogueTable);
  while (!rs.EOF()) {
    lstBh.AddItem(text(rs(qvdata::catalogue::kTableName).Value()));
    rs.MoveNext();
  }
  ui::moveInto(lstBh, fraAs);
  lstBh.setColumns(0);
  // 180 twips a name and 600 wide, or more where the list's font needs it,
  // so that every album name shows without scrolling.
  float rowH = 180, w = 600;
  if (QWidget* lw = lstBh.widget()) {
    const QFontMetrics fm = lw->fontMetrics();
    rowH = std::max(rowH, float((fm.height() + 2) * 15));
    for (int i = 0; i < lstBh.ListCount(); ++i) w = std::max(w, float((fm.horizontalAdvance(lstBh.List(i)) + 12) * 15));
  }
  const float h = lstBh.ListCount() * rowH + 60;
  // The list's bottom meets the album box's top, so the list opens upwards.
  lstBh.Move(txtC1.Left(), txtC1.Top() - h, w, h);
  lstBh.setBackColor(0x00FF00);
  lstBh.setEnabled(true);
  lstBh.setVisible(true);
}

void frmSz::txtM1_GotFocus() { txtM1.setIMEMode(1); }

void frmSz::txtM1_KeyDown(int& KeyCode, int) {
  ui::ResumeNext([&] {
    if (KeyCode == 13 || KeyCode == 40) txtC1.SetFocus();
    else if (KeyCode == 38) txtB1.SetFocus();
  });
}

void frmSz::txtX1_KeyDown(int& KeyCode, int) {
  ui::ResumeNext([&] {
    if (KeyCode == 13 || KeyCode == 40) txtB1.SetFocus();
    else if (KeyCode == 38) txtM1.SetFocus();
  });
}

// On page 2 a click adds the code, the first character of the line, to the record's codes. On page
// 0 it adds the album name, the first four characters, to the button's album list. Other pages
// ignore the click.
void frmSz::lstBh_Click() {
  if (lstBh.ListIndex() < 0) return;
  if (sstFz.Tab() == 2) {
    // While a record is edited the clicked code joins its codes.
    if (cmdQd.Caption() != QStringLiteral("编 辑")) txtBh.setText(txtBh.Text() + lstBh.Text().left(1));
    return;
  }
  if (sstFz.Tab() != 0) return;
  // Names are joined without a separator: "AB01" then "AB03" gives "AB01AB03", which bjbc and
  // optP2_Click search with contains.
  txtC1.setText(txtC1.Text() + lstBh.Text().left(4));
  // The list closes after each pick, and its back colour returns to white.
  lstBh.setBackColor(0xFFFFFF);
  lstBh.setVisible(false);
}

// ---- the picture viewer frame ----------------------------------------------------------

void frmSz::cmdCk_Click(int Index) {
  // ckan remembers the role, so cmdAz_Click can reopen it after a cancelled choice and cmdAq_Click
  // can re-enable its button.
  ckan = int16_t(Index);
  anwj.clear();  // the viewer opens on the stored picture
  sstFz.moveToTab(fraCk);
  const bool editing = Index == 2 || Index == 4;
  if (editing) {
    fraCk.setCaption(Index == 4 ? QStringLiteral("按钮图片设置") : QStringLiteral("图片设置"));
    cmdAz.setEnabled(true);
    cmdAz.setVisible(true);
    cmdAq.setVisible(true);
    if (Index == 2) lblZp.setVisible(true);
  } else {
    fraCk.setCaption(QStringLiteral("图片查看"));
    cmdAz.setVisible(false);
    cmdAq.setVisible(false);
  }
  switch (Index) {
    case 0:
      fraCk.Move(150, 720, 4935, 5750);
      lblC1.setCaption(QStringLiteral("查看目标数据库图片"));
      tply = QStringLiteral("s");
      break;
    case 1:
      fraCk.Move(5100, 720, 4300, 5750);
      lblC1.setCaption(QStringLiteral("查看源文件图片"));
      tply = QStringLiteral("w");
      break;
    case 2:
      fraCk.Move(280, 3000, 4805, 3480);
      tply = QStringLiteral("s");
      // Nothing can be taken until cmdAz_Click loads a file.
      cmdAq.setEnabled(false);
      fraCk.setCaption(xzbm + QStringLiteral(" 图片： 序号 ") + txtXh.Text() + QStringLiteral(" 编号 ") + txtBh.Text());
      break;
    case 3:
      fraCk.Move(5020, 720, 4300, 5750);
      lblC1.setCaption(QStringLiteral("查看数据库图片"));
      tply = QStringLiteral("s");
      break;
    default:
      fraCk.Move(180, 690, 4290, 5835);
      lblC1.setCaption(QStringLiteral("按钮图片设置"));
      tply = QStringLiteral("s");
      cmdAq.setEnabled(false);
      break;
  }
  const float fw = fraCk.Width(), fh = fraCk.Height();
  lblC1.setLeft((fw - lblC1.Width()) / 2);
  lblWj.setLeft((fw - lblWj.Width()) / 2);
  // In role 2 the frame caption carries the record, so the two labels are hidden.
  lblC1.setVisible(Index != 2);
  lblWj.setVisible(Index != 2);
  if (Index == 2) {
    shpWj.Move(90, 300);
    cmdAz.Move(4230, 1700, 525, 525);
    cmdAq.Move(4230, 2300, 525, 525);
    cmdCg.Move(4230, 2900, 525, 525);
    chkCk.Move(4260, 885, 465, 570);
    fraCk.setForeColor(0x0000FF);
  } else {
    // Centred both ways: a top left over from the editing page's layout
    // would put the picture over the title lines.
    shpWj.Move((fw - shpWj.Width()) / 2, (fh - shpWj.Height()) / 2);
    // The three buttons sit 1000 twips apart along the frame's bottom edge.
    cmdAz.Move(fw - 3000, fh - 435, 855, 345);
    cmdAq.Move(fw - 2000, fh - 435, 855, 345);
    cmdCg.Move(fw - 1000, fh - 435, 855, 345);
    chkCk.Move(shpWj.Left() + shpWj.Width() - 860, shpWj.Top() + shpWj.Height() + 80, 855, 180);
    fraCk.setForeColor(0);
  }
  // The picture sits 45 twips inside its border shape.
  imgWj.Move(shpWj.Left() + 45, shpWj.Top() + 45);
  fraCk.setVisible(true);
  ui::ResumeNext([&] { chkCk_Click(); });
  // The opening button stays off until cmdAq_Click closes the viewer.
  cmdCk[Index].setEnabled(false);
}

namespace {
// The viewer frame shows a picture at most 4000 x 3000 twips.
const QSize kViewerPixels(267, 200);
}  // namespace

// Shows the file tpwj when tply is "w", otherwise the stored picture of datBj's current row. It
// then fits the picture to the frame and writes its file or record and its pixel size beneath it.
void frmSz::chkCk_Click() {
  QString info;
  if (tply == QStringLiteral("w")) {
    ui::ResumeNext([&] {
      imgWj.setPicture(ui::LoadPicture(tpwj, kViewerPixels));
      info = QStringLiteral("图片文件：") + tpwj;
    });
  } else {
    mekTp::zrtp(datBj.Recordset(), qvdata::album::kPicture, imgWj);
    ui::ResumeNext([&] {
      info = cboBm.Text() + QStringLiteral(" 序号：") + text(datBj.Recordset()(qvdata::album::kNumber).Value());
    });
  }
  // An empty info means the picture could not be loaded, so the size is left as it was.
  if (info.isEmpty()) return;
  const ui::Picture& p = imgWj.Picture();
  if (p.isEmpty() || p.Height() == 0) return;
  // wh / 26.455 gives pixels, and * 15 gives twips. Checked, a 120 by 60 pixel picture shows at
  // 1800 by 900. Unchecked, a 100 by 200 pixel picture (r = 0.5) gets 1500 by 3000. A picture
  // wider than 4000 units, such as 200 by 100 pixels (about 5291 units), is fitted to width as
  // 4000 by 2000.
  const double wh = p.Width(), hh = p.Height();
  const float r = float(wh / hh);
  const bool natural = chkCk.Value() == 1 && wh <= 4000;
  const double w2 = std::round(natural ? wh / 26.455 * 15 : 4000);
  const double h2 = std::round(natural ? hh / 26.455 * 15 : 3000);
  if (r > 4.0f / 3.0f)
    imgWj.Move(imgWj.Left(), imgWj.Top(), float(w2), float(w2 / r));
  else
    imgWj.Move(imgWj.Left(), imgWj.Top(), float(h2 * r), float(h2));
  lblWj.setCaption(info + QStringLiteral("\n规格：") + QString::number(p.fullPixelSize().width()) + QStringLiteral("*") +
                   QString::number(p.fullPixelSize().height()));
  // The natural-size box is offered only for pictures within 4000 by 3000 units.
  chkCk.setEnabled(wh <= 4000 && hh <= 3000);
}

// Lets the user pick a BMP or JPG file and shows it in the viewer as a candidate; taking it is
// left to cmdAq_Click.
void frmSz::cmdAz_Click() {
  ui::ResumeNext([&] {
    // The import file from an earlier load is removed before a new choice.
    if (osx::FileExists(osx::programFile(qvdata::kImportPictureFile))) osx::Kill(osx::programFile(qvdata::kImportPictureFile));
  });
  tpwj.clear();
  cmdAz.setEnabled(false);
  dlg1.setFileName(QString());
  dlg1.setDialogTitle(QStringLiteral("查找图片文件"));
  dlg1.setFilter(QStringLiteral("BMP文件|*.bmp|JPG文件|*.jpg"));
  // Filter 2 is the JPG pair, so JPG files are listed first.
  dlg1.setFilterIndex(2);
  ui::ResumeNext([&] { dlg1.ShowOpen(); });
  const QString chosen = dlg1.FileName();
  // A cancelled dialog reopens the viewer in its role, which also forgets any file chosen before.
  if (chosen.isEmpty()) {
    ui::ResumeNext([&] { cmdCk_Click(ckan); });
    cmdAz.setEnabled(true);
    return;
  }
  ui::Picture p;
  // The check reads the whole file but decodes it small: the viewer frame
  // shows it no larger than that.
  ui::ResumeNext([&] { p = ui::CheckPictureFile(chosen); });
  if (p.isEmpty()) {
    // No picture in that file: nothing is offered for storing.
    ui::MsgBox(QStringLiteral("所选文件不是图片，请重新选择！"), ui::vbExclamation, kTitle);
    cmdAz.setEnabled(true);
    return;
  }
  tpwj = chosen;
  // Only page 0 keeps the file in anwj for anbc; page 2 takes it from tpwj in cmdAq_Click.
  if (sstFz.Tab() == 0) anwj = chosen;
  lblC1.setCaption(QStringLiteral("查看加载图片"));
  imgWj.setPicture(p);
  tply = QStringLiteral("w");
  ui::ResumeNext([&] { chkCk_Click(); });
  const QString info = QStringLiteral("文件名：") + tpwj + QStringLiteral("\n图片规格：") +
                       QString::number(p.fullPixelSize().width()) + QStringLiteral(" * ") +
                       QString::number(p.fullPixelSize().height());
  if (sstFz.Tab() == 2) {
    fraCk.setCaption(info);
    // Taking is offered only while an edit is open: on page 2 with cmdQd showing 确 定 or 下一张, and
    // elsewhere with a button change or addition open.
    cmdAq.setEnabled(cmdQd.Caption() == QStringLiteral("确 定") || cmdQd.Caption() == QStringLiteral("下一张"));
  } else {
    lblWj.setCaption(info);
    cmdAq.setEnabled(cmdBj.Caption() == QStringLiteral("确 定") || cmdQu.Caption() == QStringLiteral("保 存"));
  }
  cmdAz.setEnabled(true);
}

// Takes the shown picture. On page 0 it becomes the open button's picture after a size check; on
// the album editing page the file is written into the current record.
void frmSz::cmdAq_Click() {
  const ui::Picture p = imgWj.Picture();
  if (p.isEmpty() || p.Height() == 0) return;
  // Converts units to pixels. A 100 by 75 pixel picture passes both checks (ratio 1.33). A 120 by
  // 75 one gets "规格120*75" and the ratio 1.6 added to gg.
  const long pw = std::lround(p.Width() / 26.455), ph = std::lround(p.Height() / 26.455);
  QString gg;
  if (!(pw <= 105 && ph <= 80)) gg = QStringLiteral("规格") + QString::number(pw) + QStringLiteral("*") + QString::number(ph);
  const float r = float(p.Width()) / float(p.Height());
  if (!(r >= 1.3f && r <= 1.4f)) gg += QStringLiteral(" 宽高比") + QString::number(std::round(r * 100) / 100.0);
  if (sstFz.Tab() == 0) {
    // The stored picture is no new choice.
    if (!buttonFileShown()) {
      cmdAq.setEnabled(false);
      return;
    }
    if (!gg.isEmpty()) {
      ui::MsgBox(QStringLiteral("本图片的尺寸不适合作为按钮图片，(") + gg + QStringLiteral(")") + kLf2 +
                     QStringLiteral("请在本软件“图片处理”或其它软件中调整为100＊75像素后再使用。"),
                 ui::vbOKOnly | ui::vbQuestion, kTitle);
      cmdAq.setEnabled(false);
      return;
    }
    const int answer = ui::MsgBox(QStringLiteral("如果选择本图片作为按钮图片，") + kLf2 +
                                      QStringLiteral("请按“确定”；否则按“取消”。"),
                                  ui::vbOKCancel | ui::vbQuestion, kTitle);
    // anbc runs only if the user agrees and the addition or change is still open; the viewer
    // closes either way.
    if (answer == ui::vbOK &&
        (cmdBj.Caption() == QStringLiteral("确 定") || cmdQu.Caption() == QStringLiteral("保 存")))
      anbc();
    fraCk.setVisible(false);
    if (cmdCk.exists(ckan)) cmdCk[ckan].setEnabled(true);
    return;
  }
  // The album editing page: the file replaces the current record's picture.
  if (tpwj.isEmpty()) return;
  const qint64 len = osx::FileLen(tpwj);
  if (len == 0) return;  // an empty file never replaces a picture
  dao::Recordset& rs = datBj.Recordset();
  // Kept so the record can be found again after the refresh below.
  const double saved = rt::Val(txtXh.Text());
  const QDateTime fileDate = osx::FileDateTime(tpwj);
  const rt::Variant oldDate = rs(qvdata::album::kDate).Value();
  // OK replaces the record's date with the file's date.
  const bool newDate =
      ui::MsgBox(QStringLiteral("  所选图片日期是：") + rt::Format(rt::Variant(fileDate)) + kLf2 +
                     QStringLiteral("原有图片的日期是：") + text(oldDate) + kLf2 +
                     QStringLiteral("如果要更改，请按《确定》；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbOK;
  // The new picture is written at Update only: a failure leaves the old one.
  try {
    rs.Edit();
    osx::BinaryFile f(tpwj, osx::BinaryFile::Mode::Read);
    // Same order as bctp: the short piece first, then whole chunks.
    const qint64 rest = len % qvdata::kChunkSize;
    if (rest > 0) rs(qvdata::album::kPicture).AppendChunk(f.Get(rest));
    for (qint64 i = 0; i < len / qvdata::kChunkSize; ++i)
      rs(qvdata::album::kPicture).AppendChunk(f.Get(qvdata::kChunkSize));
    f.Close();
    // The size goes in as thousands of bytes with three decimals: 1234567 bytes formats as
    // "1,234.567" and is stored as 1234.567.
    rs(qvdata::album::kSize) = rt::Variant(rt::Val(rt::Format(rt::Variant(double(len) / 1000.0), QStringLiteral("#,##0.000")).remove(QLatin1Char(','))));
    // The picture's own pixel size (HIMETRIC / 26.455 cut to a whole number
    // gives one pixel less for many widths).
    rs(qvdata::album::kPixels) =
        rt::Variant(QString::number(p.fullPixelSize().width()) + QStringLiteral(" * ") +
                    QString::number(p.fullPixelSize().height()));
    if (newDate) rs(qvdata::album::kDate) = rt::Variant(fileDate);
    // The row's thumbnail goes in with the picture (none when it cannot be made).
    QByteArray thumb;
    ui::ResumeNext([&] { thumb = ui::MakeThumbnail(ui::CheckPictureFile(tpwj)); });
    if (!thumb.isEmpty()) ui::ResumeNext([&] { rs(qvdata::album::kPicture).SetThumbnail(thumb); });
    rs.Update();
  } catch (...) {
    // Nothing was stored: the viewer shows the stored picture again, and the
    // error is told at the event's end.
    ui::ResumeNext([&] { rs.CancelUpdate(); });
    tpwj.clear();
    cmdAq.setEnabled(false);
    tply = QStringLiteral("s");
    fraCk.setCaption(xzbm + QStringLiteral(" 图片： 序号 ") + txtXh.Text() + QStringLiteral(" 编号 ") + txtBh.Text());
    ui::ResumeNext([&] { chkCk_Click(); });
    throw;
  }
  // The refresh moves the data control, so the record is found again by the number read before the
  // edit.
  ui::ResumeNext([&] { datBj.Refresh(); });
  ui::ResumeNext([&] { datBj.Recordset().FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(saved)}); });
  ui::ResumeNext([&] {
    if (osx::FileExists(osx::programFile(qvdata::kImportPictureFile))) osx::Kill(osx::programFile(qvdata::kImportPictureFile));
  });
  cmdAq.setEnabled(false);
  tpwj.clear();
  fraCk.setVisible(false);
  lblZp.setVisible(false);
  if (cmdCk.exists(ckan)) cmdCk[ckan].setEnabled(true);
}

// On page 2 a double click switches the frame between an enlarged layout and the normal one,
// chosen by whether the frame is narrower than 5000 twips. The normal sizes match those of
// cmdCk_Click's role 2.
void frmSz::imgWj_DblClick() {
  if (sstFz.Tab() != 2) return;
  if (fraCk.Width() < 5000) {
    fraCk.Move(150, 480, 9200, 6180);
    imgWj.Move(135, 345, 7600, 5700);
    shpWj.Move(90, 300, 7695, 5790);
    chkCk.Move(8260, 885, 465, 570);
    cmdAz.Move(8230, 1700, 525, 525);
    cmdAq.Move(8230, 2300, 525, 525);
    cmdCg.Move(8230, 2900, 525, 525);
  } else {
    fraCk.Move(280, 3000, 4805, 3480);
    imgWj.Move(135, 345, 4000, 3000);
    shpWj.Move(90, 300, 4095, 3090);
    chkCk.Move(4260, 885, 465, 570);
    cmdAz.Move(4230, 1700, 525, 525);
    cmdAq.Move(4230, 2300, 525, 525);
    cmdCg.Move(4230, 2900, 525, 525);
  }
}
