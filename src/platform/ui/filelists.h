// Drive, folder and file lists.
//
// DriveListBox: this system has one drive, "/"; setting Drive to any path
// selects it. DirListBox: the folders from "/" down to Path, then Path's
// subfolders; ListIndex -1 is Path itself, 0..ListCount-1 its subfolders,
// -2, -3, ... its parent, grandparent, ...; a double click (or setPath)
// opens a folder and fires Change. FileListBox: the files of Path whose
// names match Pattern ("*.jpg;*.bmp": several patterns, letter case ignored),
// sorted by name; FileName is the selected file's name.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/ui/control.h"

class QComboBox;
class QListWidget;

namespace ui {

class DriveListBox : public Control {
 public:
  explicit DriveListBox(Container* container);
  QString Drive() const { return QStringLiteral("/"); }
  // Any path selects its drive ("/"); an empty text is error 68.
  void setDrive(const QString& d);
  int ListCount() const { return 1; }
  QString List(int i) const;
  int ListIndex() const { return 0; }

 protected:
  bool clickOnRelease() const override { return false; }

 private:
  QComboBox* combo_ = nullptr;
};

class DirListBox : public Control {
 public:
  explicit DirListBox(Container* container);
  QString Path() const { return path_; }
  // A folder that does not exist is error 76; a different folder fires Change.
  void setPath(const QString& p);
  int ListCount() const { return int(subfolders_.size()); }
  // Full path of an entry (see above); outside the list: error 381.
  QString List(int i) const;
  int ListIndex() const { return listIndex_; }
  void setListIndex(int i);
  // Reads the folder again.
  void Refresh() override;

  // A user's click / double click on an entry (tests).
  void clickEntry(int i);
  void dblClickEntry(int i);

 protected:
  void copyPropertiesFrom(const Control& other) override;

 private:
  void fill();
  int rowOf(int listIndex) const;
  int listIndexOfRow(int row) const;
  QListWidget* list_ = nullptr;
  QString path_;
  QStringList ancestors_;  // "/" first, parent last
  QStringList subfolders_;
  int listIndex_ = -1;
  bool syncing_ = false;
};

class FileListBox : public Control {
 public:
  explicit FileListBox(Container* container);
  QString Path() const { return path_; }
  // A folder that does not exist is error 76; a different folder fires
  // PathChange.
  void setPath(const QString& p);
  QString Pattern() const { return pattern_; }
  void setPattern(const QString& p);  // fires PatternChange when different
  // The selected file's name ("" when none). Setting a name with a folder
  // sets Path; a name with wildcards sets Pattern; a plain name selects it.
  QString FileName() const;
  void setFileName(const QString& f);
  int ListCount() const { return int(files_.size()); }
  QString List(int i) const;  // outside: error 381
  int ListIndex() const { return listIndex_; }
  void setListIndex(int i);   // fires Click, as a list does when code sets it
  bool Selected(int i) const;
  void setSelected(int i, bool s);
  // 0 one file, 1 simple (each click toggles), 2 extended (shift/ctrl).
  int MultiSelect() const { return multiSelect_; }
  void setMultiSelect(int m);
  void Refresh() override;

  std::function<void()> PathChange;
  std::function<void()> PatternChange;

  // A user's click / double click on an entry (tests).
  void clickEntry(int i);
  void dblClickEntry(int i);

 protected:
  void copyPropertiesFrom(const Control& other) override;

 private:
  void fill();
  QListWidget* list_ = nullptr;
  QString path_, pattern_ = QStringLiteral("*.*");
  QStringList files_;
  int listIndex_ = -1;
  int multiSelect_ = 0;
  bool syncing_ = false;
};

}  // namespace ui
