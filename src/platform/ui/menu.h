// Menus: a menu bar entry, a sub-menu, a command or a separator ("-").
//
//     ui::Menu mnuWj{this, "文件(&F)"};            // on the form's menu bar
//     ui::Menu mnuTc{&mnuWj, "退 出(&T)"};          // an entry of it
//     ui::Menu mnuFg{&mnuWj, "-"};                  // a separator
//     UI_EVENT(mnuTc, Click);
//     ui::MenuArray mnuTp{&mnuWj};                  // entries added at run time
//     mnuTp.Design(0).setCaption("演示"); mnuTp.Load(1); ...
//     PopupMenu(mnuYj);                             // an invisible top-level menu as pop-up
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/variant.h"

class QWidget;

class QAction;
class QMenu;

namespace ui {

class Form;

class Menu {
 public:
  // A top-level menu on the form's menu bar.
  Menu(Form* form, const QString& caption = QString());
  // An entry of a menu (the parent becomes a sub-menu).
  Menu(Menu* parent, const QString& caption = QString());
  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  QString Name() const { return name_; }
  void setName(const QString& n) { name_ = n; }
  int Index() const { return index_; }
  Form* form() const { return form_; }
  Menu* parentMenu() const { return parent_; }

  QString Caption() const { return caption_; }
  void setCaption(const QString& c);
  bool Checked() const { return checked_; }
  void setChecked(bool c);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  QString Tag() const { return tag_; }
  void setTag(const QString& t) { tag_ = t; }
  bool isSeparator() const { return caption_ == QStringLiteral("-"); }

  // Fires when the entry is chosen; for a menu with entries, as it opens.
  std::function<void()> Click;
  // Fires Click as choosing the entry would (also for tests).
  void raiseClick();

  // The entries below this menu, in order (visible or not).
  const std::vector<Menu*>& items() const { return items_; }
  // The QMenu of a menu that has entries (nullptr for a plain command).
  QMenu* qmenu();
  QAction* action() const { return action_; }

 private:
  friend class MenuArray;
  void init();
  void rebuildParent();
  void placeBefore(QAction* anchor);
  void retire();
  QWidget* holder() const;
  void syncAction();

  Form* form_ = nullptr;
  Menu* parent_ = nullptr;
  QString name_;
  int index_ = -1;
  QString caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  QString tag_;
  QAction* action_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  std::vector<Menu*> items_;
};

// A menu control array: entries added at run time right after the last one,
// copying the caption of the lowest-indexed entry; handlers get the Index.
class MenuArray {
 public:
  // The array's entries stand where it is declared among its parent's entries.
  explicit MenuArray(Menu* parent);
  explicit MenuArray(Form* form);
  ~MenuArray();
  MenuArray(const MenuArray&) = delete;
  MenuArray& operator=(const MenuArray&) = delete;
  Menu& Design(int index, const QString& caption = QString());
  Menu& Load(int index);
  void Unload(int index);
  bool exists(int index) const { return items_.count(index) != 0; }
  Menu& operator[](int index);
  int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
  int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
  int Count() const { return int(items_.size()); }

  std::function<void(int Index)> Click;

 private:
  Menu* parent_ = nullptr;
  Form* form_ = nullptr;
  std::map<int, std::unique_ptr<Menu>> items_;
  std::vector<int> designed_;
  QAction* anchor_ = nullptr;  // an invisible marker after the array's entries
};

}  // namespace ui
