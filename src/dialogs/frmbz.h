// frmBz: the help window. The whole help text (the settings row's 帮助) in a
// rich text box on the right; on the left the contents panel: the title
// "目 录", sixteen chapter labels that open their sub-topics (from tcbz) and
// scroll the text to their heading, and the return and close pictures.
//
// The album management window and the picture editor open the help window
// at their own place in the text through openForManagement() and
// openForEditor().
#pragma once

#include <QString>

#include <cstdint>

#include "platform/ui/ui.h"
#include "platform/ui/richtext.h"

class frmBz : public ui::Form {
 public:
  frmBz();

  // ---- controls (in the order they stack, the first at the back)
  ui::Shape shpMl{this};
  ui::Label lblMl{this};
  ui::PictureBox picGd{this};
  ui::PictureBox picBz{&picGd};
  ui::ControlArray<ui::Label> lblXz{&picBz};
  ui::ControlArray<ui::Label> lblX0{&picBz};
  ui::VScrollBar vsc1{this};
  ui::RichTextBox rtfBz{this};
  ui::Frame fraAn{this};
  ui::Image imgFh{&fraAn};
  ui::Image imgGb{&fraAn};
  ui::ControlArray<ui::Line> linFh{&fraAn};
  ui::TextBox txtFd{this};

  // Height in twips taken by the sub-topic rows of the open chapter.
  int16_t zxgd = 0;

  // ---- handlers
  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseMove(int Button, int Shift, float X, float Y) override;
  void lblMl_Click();
  void lblMl_MouseMove(int Button, int Shift, float X, float Y);
  void imgFh_Click();
  void imgGb_Click();
  void imgFh_MouseMove(int Button, int Shift, float X, float Y);
  void imgGb_MouseMove(int Button, int Shift, float X, float Y);
  void imgFh_MouseDown(int Button, int Shift, float X, float Y);
  void imgGb_MouseDown(int Button, int Shift, float X, float Y);
  void vsc1_Change();
  // Contents panel (frmbz_contents.cpp).
  void lblXz_Click(int Index);
  void lblX0_Click(int Index);
  void txtFd_Click();
  void lblXz_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void lblX0_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void picBz_MouseMove(int Button, int Shift, float X, float Y);

  // ---- operations on the text
  // Searches the help text from its first character; the text found is
  // selected and scrolled into view. Nothing changes when it is missing.
  int Find(const QString& text);
  // Collapses the selection to its start; the view stays.
  void collapseSelection();
  // Find `first` (a text below every heading), then the heading, then
  // collapse: the heading ends on the top line of the view.
  void jumpTo(const QString& first, const QString& heading);
  void jumpToHeading(const QString& heading) { jumpTo(QStringLiteral("邮编："), heading); }

  // Display width of a text: the program's one width function
  // (rt::Cp936Width).
  static int16_t wzcd(const QString& text);

  // ---- entry points for the other windows
  // The album management window's help button: "3 软件的使用" brought into
  // view, then the window shown.
  static frmBz& openForManagement();
  // The picture editor's help entry: "5使用帮助" on the top line of the view,
  // then the window shown.
  static frmBz& openForEditor();

  // ---- the contents panel's designed geometry (twips)
  static constexpr int kChapterCount = 16;
  static constexpr int kRowHeight = 240;
  static constexpr int kFirstRowTop = 60;
  static constexpr int kMaxTopics = 10;
  static QString chapterCaption(int index);

 private:
  void showScrollBarFor();  // scroll bar and viewport width for zxgd
  void showFrame(int first);   // a picture button's frame lines shown
  void pressFrame(int first);  // and given the pressed look
  void clearTopics();
  void normalTitle();
  void normalChapters();
  void normalTopics();
};
