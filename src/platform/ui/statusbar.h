// StatusBar: panels addressed by their 1-based number.
//
//   ui::StatusBar sta1{this};
//   sta1.Move(0, 7905, 11910, 315);
//   sta1.Panels().Add().setWidth(1240);      // panel 1
//   sta1.Panels(2).setText("未打开图册");
//
// Panel widths are twips. AutoSize sbrSpring panels share the room the other
// panels leave; sbrContents panels are as wide as their text (at least
// MinWidth). With Align 2 (bottom) the bar keeps to the bottom of its
// container at the container's width.
//
// Work going on in the background shows as a small progress bar at the
// bar's right end, beside the panels and over none of them:
//   sta1.ShowProgress(40, "整理像册tc01 4/10");   // percent, and its tip
//   sta1.HideProgress();                          // done
// While it shows, its room comes from the spring panels, or else from the
// widest panel; every other panel keeps its width and its text.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "platform/ui/control.h"

class QLabel;
class QProgressBar;

namespace ui {

enum PanelAlignment : int { sbrLeft = 0, sbrCenter = 1, sbrRight = 2 };
enum PanelAutoSize : int { sbrNoAutoSize = 0, sbrSpring = 1, sbrContents = 2 };
enum PanelBevel : int { sbrNoBevel = 0, sbrInset = 1, sbrRaised = 2 };

class StatusBar;

class Panel {
 public:
  int Index() const { return index_; }
  QString Key() const { return key_; }
  void setKey(const QString& k) { key_ = k; }
  QString Text() const { return text_; }
  void setText(const QString& t);
  float Width() const;  // the laid-out width (twips)
  void setWidth(float w);
  float MinWidth() const { return minWidth_; }
  void setMinWidth(float w);
  int Alignment() const { return alignment_; }
  void setAlignment(int a);
  int AutoSize() const { return autoSize_; }
  void setAutoSize(int a);
  int Bevel() const { return bevel_; }
  void setBevel(int b);
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  QString ToolTipText() const { return toolTip_; }
  void setToolTipText(const QString& t);
  float Left() const { return left_; }

  QLabel* widget() const { return label_; }

 private:
  friend class StatusBar;
  friend class Panels;
  StatusBar* bar_ = nullptr;
  int index_ = 0;
  QString key_, text_, toolTip_;
  float width_ = 1440, minWidth_ = 0, left_ = 0, shownWidth_ = 1440;
  int alignment_ = sbrLeft, autoSize_ = sbrNoAutoSize, bevel_ = sbrInset;
  bool visible_ = true;
  QLabel* label_ = nullptr;
};

class Panels {
 public:
  int Count() const { return int(items_.size()); }
  Panel& Add(int index = -1, const QString& key = QString(), const QString& text = QString());
  Panel& operator()(int index);             // 1-based; unknown: error 35600
  Panel& operator()(const QString& key);    // unknown: error 35601
  Panel& Item(int index) { return (*this)(index); }
  void Remove(int index);
  void Clear();

 private:
  friend class StatusBar;
  StatusBar* bar_ = nullptr;
  std::vector<std::unique_ptr<Panel>> items_;
};

class StatusBar : public Control {
 public:
  explicit StatusBar(Container* container);
  ~StatusBar() override;

  ui::Panels& Panels() { return panels_; }
  Panel& Panels(int index) { return panels_(index); }
  Panel& Panels(const QString& key) { return panels_(key); }
  // 0 none, 1 top, 2 bottom (default: none; the window places the bar).
  int Align() const { return align_; }
  void setAlign(int a);
  // sbrNormal 0 (panels) or sbrSimple 1 (SimpleText across the bar).
  int Style() const { return style_; }
  void setStyle(int s);
  QString SimpleText() const { return simpleText_; }
  void setSimpleText(const QString& t);

  // The progress bar at the bar's end (percent 0..100, clamped).
  void ShowProgress(float percent, const QString& toolTip = QString());
  void HideProgress();
  bool ProgressVisible() const { return progressShown_; }
  float ProgressValue() const { return progress_; }
  QString ProgressToolTip() const;
  // Where it is, in the bar's twips (for tests); its width while shown.
  float ProgressLeft() const;
  static constexpr float kProgressWidth = 960;

  void relayout();

 protected:
  void applyGeometry() override;
  void applyFont() override;
  void applyColors() override;

 private:
  friend class Panel;
  ui::Panels panels_;
  int align_ = 0, style_ = 0;
  QString simpleText_;
  QLabel* simple_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  bool progressShown_ = false;
  float progress_ = 0;
  QObject* follower_ = nullptr;
  bool inLayout_ = false;
};

}  // namespace ui
