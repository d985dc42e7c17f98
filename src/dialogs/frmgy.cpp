/*
 * The About box: the constructor lays out its controls in twips, Form_Load puts the title and
 * version into the caption and labels, and "确 定" unloads the window. The system information button
 * runs StartSysInfo, which reads the tool's path through GetKeyValue from two registry values in
 * turn. GetKeyValue reads through readValue, which uses the reader given to setRegistryReader when
 * one is set and osx::regQueryValue otherwise. Any failure along this path ends in the "此时系统信息不可用"
 * message.
 */
#include "dialogs/frmgy.h"

#include <QFileInfo>

#include "dialogs/pictures.h"
#include "platform/os/registry.h"
#include "platform/os/shell.h"

namespace {

const QString kMsinfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kMsinfoValue = QStringLiteral("PATH");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kLocationValue = QStringLiteral("MSINFO");
const QString kToolFile = QStringLiteral("MSINFO32.EXE");
// Counts the value's bytes in the local code page plus its final zero, so a 1023-byte text fits
// and a 1024-byte one does not.
constexpr int kValueBuffer = 1024;  // bytes

// One reader shared by every frmGy, held in a function-local static; it stays empty until
// setRegistryReader is called, and storing an empty function returns to osx::regQueryValue.
frmGy::RegistryReader& reader() {
  static frmGy::RegistryReader r;
  return r;
}

// A reader that is set answers alone; otherwise a text from osx::regQueryValue comes back as
// REG_SZ, and a missing value as nullopt.
std::optional<frmGy::RegValue> readValue(uint32_t root, const QString& key, const QString& name) {
  if (reader()) return reader()(root, key, name);
  // The registry stand-in holds texts only.
  const std::optional<QString> text = osx::regQueryValue(root, key, name);
  if (!text) return std::nullopt;
  frmGy::RegValue v;
  v.type = frmGy::REG_SZ;
  v.text = *text;
  return v;
}

}  // namespace

frmGy::frmGy() : ui::Form(QStringLiteral("frmGy")) {
  setBorderStyle(3);  // fixed dialog
  setShowInTaskbar(false);  // a dialog of the main window, no taskbar button of its own
  setControlBox(true);
  setIcon(dialogs::pictures::aboutIcon());
  setStartUpPosition(2);
  // Client area 5730 x 3555 twips.
  setWidth(5730 + (Width() - ScaleWidth()));
  setHeight(3555 + (Height() - ScaleHeight()));

  Image1.setStretch(true);
  Image1.setPicture(dialogs::pictures::aboutPicture());
  Image1.Move(150, 120, 2040, 2220);

  lblBt.Move(2340, 180, 3255, 480);
  lblBt.setAlignment(2);
  lblBt.setFont(ui::Font{QStringLiteral("隶书"), 15});
  lblBt.setForeColor(0x000000FF);
  lblBt.setCaption(QStringLiteral("应用程序标题"));

  lblBb.Move(2340, 780, 3255, 225);
  lblBb.setAlignment(2);
  lblBb.setFont(ui::Font{QStringLiteral("宋体"), 9});
  lblBb.setCaption(QStringLiteral("版本"));

  lblMs.Move(2340, 1125, 3255, 1170);
  lblMs.setWordWrap(true);
  lblMs.setFont(ui::Font{QStringLiteral("宋体"), 9});
  lblMs.setForeColor(0x00FF0000);
  lblMs.setCaption(QStringLiteral(
      "本软件除具有一般电子像册的功能外，还具有图像处理功能。可对图像进行裁剪、放缩、旋转等编辑功能。"
      "还可将位图格式的图片转换为JPG格式以减少占用的存储空间。本软件将图片保存在数据库内，既方便了管理又可随时转存为文件。"));

  ui::Line& grey = Line1.Design(1);
  grey.setPoints(90, 2445, 5654, 2445);
  grey.setBorderColor(0x00808080);
  ui::Line& white = Line1.Design(0);
  white.setPoints(105, 2460, 5654, 2460);
  white.setBorderColor(0x00FFFFFF);
  white.setBorderWidth(2);

  lblJg.Move(255, 2625, 3330, 825);
  lblJg.setWordWrap(true);
  lblJg.setFont(ui::Font{QStringLiteral("宋体"), 10.5, true});
  lblJg.setForeColor(0x000000FF);
  lblJg.setCaption(QStringLiteral("警告：本软件受著作权保护，未经许可，不得复制或传播。"));

  cmdOK.Move(4125, 2625, 1500, 345);
  cmdOK.setCaption(QStringLiteral("确 定"));
  cmdOK.setDefault(true);
  // Being both default and cancel, Enter and Esc each press "确 定" and close the box.
  cmdOK.setCancel(true);
  cmdXt.Move(4140, 3075, 1485, 345);
  cmdXt.setCaption(QStringLiteral("系统信息(&S)..."));

  UI_EVENT(cmdOK, Click);
  UI_EVENT(cmdXt, Click);
}

QString frmGy::appTitle() { return QStringLiteral("Qivora（电子像册）"); }

QString frmGy::versionText() {
  return QStringLiteral("版本 ") + QString::number(QV_VERSION_MAJOR) + QLatin1Char('.') +
         QString::number(QV_VERSION_MINOR) + QLatin1Char('.') + QString::number(QV_VERSION_PATCH);
}

void frmGy::Form_Load() {
  setCaption(QStringLiteral("关于 ") + appTitle());
  lblBb.setCaption(versionText());
  lblBt.setCaption(appTitle());
}

void frmGy::cmdOK_Click() { ui::Unload(*this); }

void frmGy::cmdXt_Click() { StartSysInfo(); }

void frmGy::StartSysInfo() {
  bool started = false;
  // An error thrown anywhere in the step leaves started false, so it ends in the message just as a
  // missing path does.
  ui::TryStep([&] {
    QString SysInfoPath;
    // The first value names the tool file itself; the second only names a folder, so the tool's
    // file name is appended and checked.
    if (GetKeyValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, kMsinfoValue, SysInfoPath)) {
      // The tool's full file name.
    } else if (GetKeyValue(osx::HKEY_LOCAL_MACHINE, kLocationKey, kLocationValue, SysInfoPath)) {
      // A folder that should hold the tool.
      const QString file = SysInfoPath + QLatin1Char('/') + kToolFile;
      // This return leaves only the step, and the unset flag then brings the message.
      if (!QFileInfo(file).isFile()) return;
      SysInfoPath = file;
    } else {
      return;
    }
    // Started as a program of its own, never through a shell.
    osx::Shell(SysInfoPath, osx::vbNormalFocus);
    started = true;
  });
  if (!started) ui::MsgBox(QStringLiteral("此时系统信息不可用"), ui::vbOKOnly);
}

void frmGy::setRegistryReader(RegistryReader r) { reader() = std::move(r); }

bool frmGy::GetKeyValue(uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal) {
  const std::optional<RegValue> v = readValue(KeyRoot, KeyName, SubKeyRef);
  // Cleared before any check, so every false result leaves KeyVal empty.
  KeyVal.clear();
  if (!v) return false;
  switch (v->type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      QString text = v->text;
      // What the 1024-byte buffer holds: the text in the system's code page
      // with its final character 0.
      const QByteArray stored = text.toLocal8Bit();
      // A zero already at the end is counted in stored, so none is added; "abc" needs 4 bytes, and
      // "abc" followed by a zero also needs 4.
      if (stored.size() + (text.endsWith(QChar(0)) ? 0 : 1) > kValueBuffer) return false;
      while (text.endsWith(QChar(0))) text.chop(1);
      KeyVal = text;
      return true;
    }
    default:
      // Only a text names a file: a number or binary value is no answer.
      return false;
  }
}
