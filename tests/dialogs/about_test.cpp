// The About box: its texts and the system information button with a test
// registry and a recorded program start.
#include "dialogs_fixture.h"

#include <QFile>

namespace {

// The first key's PATH value names the tool itself; the second key's MSINFO value names a folder
// expected to hold the tool, which is tried when the first gives nothing usable.
const QString kMsinfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

class AboutBox : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // No host tool unless a test names one; starts are recorded, not run.
    osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"), std::nullopt);
    osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kLocationKey, QStringLiteral("MSINFO"), std::nullopt);
    // The starter appends each program to `started`, expects no arguments and returns
    // `startSucceeds`, so a case can make a start fail without a failing executable.
    osx::setProgramStarter([this](const QString& program, const QStringList& args) {
      started << program;
      EXPECT_TRUE(args.isEmpty());
      return startSucceeds;
    });
  }
  // Every test reaches the About box's buttons through the shown form returned here.
  frmGy& open() {
    frmGy& f = ui::form<frmGy>();
    f.Show();
    return f;
  }
  // An executable file in the program folder.
  QString makeProgram(const QString& relative) {
    const QString path = folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Owner read, write and execute, so the file counts as an executable; its script only exits 0.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  // The failure path shows exactly one message with OK only, no icon and the program's title, and
  // leaves the box loaded.
  void expectUnavailable() {
    ASSERT_EQ(dlg->messages().size(), 1u);
    const ui::MessageRecord m = dlg->lastMessage();
    EXPECT_EQ(m.prompt, QStringLiteral("此时系统信息不可用"));
    EXPECT_EQ(m.buttons, ui::vbOKOnly);
    EXPECT_EQ(m.icon, 0);
    EXPECT_EQ(m.title, QStringLiteral("Qivora（电子像册）"));
    EXPECT_NE(ui::loadedForm<frmGy>(), nullptr);  // the About box stays open
  }
  // Programs handed to the starter, in order; `startSucceeds` is the starter's answer, reset for
  // each case of the table test.
  QStringList started;
  bool startSucceeds = true;
};

TEST_F(AboutBox, ShowsTitleVersionAndDescription) {
  frmGy& f = open();
  EXPECT_EQ(f.Caption(), QStringLiteral("关于 Qivora（电子像册）"));
  EXPECT_EQ(f.lblBt.Caption(), QStringLiteral("Qivora（电子像册）"));
  EXPECT_EQ(f.lblBb.Caption(), QStringLiteral("版本 1.0.2"));
  EXPECT_TRUE(f.lblMs.Caption().startsWith(QStringLiteral("本软件除具有一般电子像册的功能外")));
  EXPECT_TRUE(f.lblMs.Caption().endsWith(QStringLiteral("既方便了管理又可随时转存为文件。")));
  EXPECT_FALSE(f.lblJg.Caption().isEmpty());
  EXPECT_EQ(f.cmdOK.Caption(), QStringLiteral("确 定"));
  // OK is both default and cancel button; clicking it unloads the form, checked below.
  EXPECT_TRUE(f.cmdOK.Default());
  EXPECT_TRUE(f.cmdOK.Cancel());
  EXPECT_EQ(f.cmdXt.Caption(), QStringLiteral("系统信息(&S)..."));
  EXPECT_FALSE(f.Image1.Picture().isEmpty());
  f.cmdOK.raiseClick();
  EXPECT_EQ(ui::loadedForm<frmGy>(), nullptr);
}

TEST_F(AboutBox, TheFirstRegistryValueNamesTheTool) {
  const QString tool = makeProgram(QStringLiteral("bin/sysinfo-tool"));
  osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"), tool);
  open().cmdXt.raiseClick();
  EXPECT_EQ(started, QStringList{tool});
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(AboutBox, AFinalCharacterZeroIsDropped) {
  const QString tool = makeProgram(QStringLiteral("bin/sysinfo-tool"));
  // A trailing zero character is stripped: GetKeyValue succeeds with the bare path and the click
  // starts that path.
  osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"), tool + QChar(0));
  QString value;
  EXPECT_TRUE(frmGy::GetKeyValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"), value));
  EXPECT_EQ(value, tool);
  open().cmdXt.raiseClick();
  EXPECT_EQ(started, QStringList{tool});
}

TEST_F(AboutBox, TheSecondValueNamesAFolderHoldingTheTool) {
  // Only the folder value is set; the tool is found as that folder plus this file name.
  const QString tool = makeProgram(QStringLiteral("tools/MSINFO32.EXE"));
  osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kLocationKey, QStringLiteral("MSINFO"), folder.filePath("tools"));
  open().cmdXt.raiseClick();
  EXPECT_EQ(started, QStringList{tool});
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(AboutBox, NoToolMeansSystemInformationIsUnavailable) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Each case starts from both values cleared, starting allowed and no messages, then arranges one
  // way of failing; every case must end with the single unavailable message.
  const std::vector<Case> cases = {
      {"no value", [] {}},
      {"folder without the tool",
       [this] {
         QDir().mkpath(folder.filePath("empty"));
         osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kLocationKey, QStringLiteral("MSINFO"),
                               folder.filePath("empty"));
       }},
      {"tool file missing",
       [this] {
         osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"),
                               folder.filePath("gone/tool"));
       }},
      {"start fails",
       [this] {
         osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"),
                               makeProgram(QStringLiteral("bin/broken")));
         startSucceeds = false;
       }},
      {"value too long for the buffer",
       [this] {
         // A path of 1101 characters, longer than the buffer the value is read into, counts as no
         // value.
         osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"),
                               QStringLiteral("/") + QString(1100, QLatin1Char('a')));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"), std::nullopt);
    osx::setRegistryValue(osx::HKEY_LOCAL_MACHINE, kLocationKey, QStringLiteral("MSINFO"), std::nullopt);
    startSucceeds = true;
    dlg->clearMessages();
    c.arrange();
    open().cmdXt.raiseClick();
    expectUnavailable();
  }
}

TEST_F(AboutBox, OnlyATextValueCountsSoANumberFallsBackToTheSecondValue) {
  const QString tool = makeProgram(QStringLiteral("tools/MSINFO32.EXE"));
  // The injected reader answers the first key with a number and every other key with text;
  // GetKeyValue fails and empties `value` for the number, so the click falls back to the folder
  // named by the second key.
  frmGy::setRegistryReader([&](uint32_t, const QString& key, const QString&) -> std::optional<frmGy::RegValue> {
    frmGy::RegValue v;
    if (key == kMsinfoKey) {
      v.type = frmGy::REG_DWORD;
      v.number = 42;
    } else {
      v.type = frmGy::REG_SZ;
      v.text = folder.filePath("tools");
    }
    return v;
  });
  QString value = QStringLiteral("old");
  EXPECT_FALSE(frmGy::GetKeyValue(osx::HKEY_LOCAL_MACHINE, kMsinfoKey, QStringLiteral("PATH"), value));
  EXPECT_EQ(value, QString());
  open().cmdXt.raiseClick();
  EXPECT_EQ(started, QStringList{tool});
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(AboutBox, TheHostToolIsTheAnswerWhenOneIsInstalled) {
  // With all registry values cleared the outcome depends on the machine: the program
  // hostSystemInfoProgram reports is started, or with none the unavailable message appears.
  osx::clearRegistryValues();
  const QString host = osx::hostSystemInfoProgram();
  open().cmdXt.raiseClick();
  if (host.isEmpty()) {
    expectUnavailable();
  } else {
    EXPECT_EQ(started, QStringList{host});
  }
}

}  // namespace
