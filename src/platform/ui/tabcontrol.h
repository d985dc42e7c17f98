// The tab control: a strip of tabs over a panel, each tab a layer of its
// own controls.
//
//   ui::TabControl sstFz{this, 4};                  // four tabs
//   ui::CommandButton cmdBt{sstFz.page(0)};          // shown only while tab 0 is current
//   sstFz.setTabCaption(0, "图册设置");
//   UI_EVENT(sstFz, Click);                          // void sstFz_Click(int PreviousTab)
//   sstFz.setTab(2);                                 // fires Click(0) when tab 0 was current
//
// Tabs are numbered from 0. Positions of the controls on a tab are twips from
// the tab control's top-left corner (the strip included), as designed. Click
// fires after the current tab changed, by the user or by code, with the tab
// that was current before; setting the current tab again fires nothing.
// MouseMove fires over the strip and the panel's empty parts.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/control.h"

class QTabBar;
class QFrame;
class QWidget;

namespace ui {

class TabControl;

// One tab's layer: a container whose controls show only while its tab is
// current.
class TabPage : public Container {
 public:
  TabPage(TabControl* owner, int tab);
  ~TabPage() override;
  QWidget* containerWidget() const override { return widget_; }
  Form* form() const override;
  int tab() const { return tab_; }

 private:
  friend class TabControl;
  TabControl* owner_;
  int tab_;
  QWidget* widget_ = nullptr;
};

// Puts a control into another container (a frame, a picture box, a tab's
// layer), keeping its Left/Top/Width/Height numbers: the classic
// "Set ctl.Container = ...". Meant for containers that measure in twips; the
// control's events and Form stay as they were.
void moveInto(Control& c, Container& target);

class TabControl : public Control {
 public:
  explicit TabControl(Container* container, int tabs = 3);
  ~TabControl() override;

  int Tabs() const { return int(pages_.size()); }
  void setTabs(int n);  // at least 1; removing tabs removes their layers
  int Tab() const { return tab_; }
  void setTab(int t);   // outside 0..Tabs-1: error 380
  QString TabCaption(int t) const;
  void setTabCaption(int t, const QString& caption);
  bool TabEnabled(int t) const;
  void setTabEnabled(int t, bool e);
  // Height of the strip (twips).
  float TabHeight() const { return tabHeight_; }
  void setTabHeight(float twips);
  // Tab width: TabMaxWidth (twips) when set, else the control's width
  // shared out by TabsPerRow (by Tabs when there are more tabs); one row.
  int TabsPerRow() const { return tabsPerRow_; }
  void setTabsPerRow(int n);
  float TabMaxWidth() const { return tabMaxWidth_; }
  void setTabMaxWidth(float twips);
  // The width each tab has (twips).
  float tabWidth() const;

  // The layer of a tab (container for the controls on it).
  TabPage* page(int t);
  // Puts a control (constructed elsewhere) onto a tab's layer, keeping its
  // Left/Top: the classic "set the control's container to the tab control
  // while that tab is current". tab -1 takes the current tab.
  void moveToTab(Control& c, int tab = -1);

  // Click(PreviousTab): hides Control::Click for this control.
  std::function<void(int PreviousTab)> Click;
  // A user's click on a tab (tests): changes the tab as a click would.
  void clickTab(int t);

 protected:
  void applyGeometry() override;
  void applyFont() override;
  void applyColors() override;
  bool clickOnRelease() const override { return false; }

 private:
  void changeTo(int t);
  void relayout();
  void showCurrent();
  QTabBar* bar_ = nullptr;
  QFrame* panel_ = nullptr;
  std::vector<std::unique_ptr<TabPage>> pages_;
  std::vector<QString> captions_;
  std::vector<bool> enabled_;
  int tab_ = 0;
  float tabHeight_ = 300;
  float tabMaxWidth_ = 0;
  int tabsPerRow_ = 3;
  bool syncing_ = false;
};

}  // namespace ui
