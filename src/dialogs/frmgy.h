// frmGy: the About box. The program's title and version, a description, a
// notice, "确 定" and a button that starts the system information tool found
// through two registry values.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ui/ui.h"

class frmGy : public ui::Form {
 public:
  frmGy();

  ui::Image Image1{this};
  ui::Label lblBt{this};
  ui::Label lblBb{this};
  ui::Label lblMs{this};
  ui::ControlArray<ui::Line> Line1{this};
  ui::Label lblJg{this};
  ui::CommandButton cmdOK{this};
  ui::CommandButton cmdXt{this};

  void Form_Load() override;
  void cmdOK_Click();
  void cmdXt_Click();

  // Starts the system information tool named in the registry; says "此时系统信息
  // 不可用" when there is none or it cannot be started.
  void StartSysInfo();

  // A registry value as the registry holds it: its type and its data.
  enum RegType : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };
  struct RegValue {
    RegType type = REG_NONE;
    QString text;        // REG_SZ / REG_EXPAND_SZ, as stored (a final character 0 may be there)
    uint32_t number = 0;  // REG_DWORD
    QByteArray bytes;    // other types
  };
  // Reads one value: nothing when the key or the value is missing. The
  // program reads the registry stand-in (whose values are all texts); tests
  // put in a reader of their own.
  using RegistryReader = std::function<std::optional<RegValue>(uint32_t root, const QString& keyPath,
                                                               const QString& valueName)>;
  static void setRegistryReader(RegistryReader reader);  // empty: the registry stand-in

  // Reads a text value into value. True only for a text value that fits the
  // 1024-byte buffer (a final character 0 removed); otherwise value = "".
  static bool GetKeyValue(uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

  // The application title shown in the caption and the title label.
  static QString appTitle();
  static QString versionText();  // "版本 1.0.2"
};
