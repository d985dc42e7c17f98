/*
 * Backs three list controls with Qt widgets: a drive combo fixed at "/", a folder list and a file
 * list. The folder and file lists each keep their own model (path_ with ancestors_ and
 * subfolders_, or files_) and rebuild the widget from it in fill(). The constructor, each path,
 * pattern and refresh change, and each property copy call fill(), and fill() resets ListIndex to
 * -1. A syncing_ flag is raised around every row change made by code, so the widget's row signal
 * does not write back into listIndex_. Change events fire only after the new list is in place, so
 * handlers see the new contents.
 */
#include "platform/ui/filelists.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

#include "platform/os/files.h"
#include "platform/runtime/variant.h"

namespace ui {

namespace {
// Error 381 for an index outside a list; List, Selected and the index setters here all use it.
[[noreturn]] void badSubscript() { throw rt::RuntimeError(381, QStringLiteral("下标越界")); }
[[noreturn]] void pathNotFound(const QString& p) {
  throw rt::RuntimeError(76, QStringLiteral("路径未找到：%1").arg(p));
}

// Turns a relative path into an absolute one without "." or ".." parts, based on the current
// folder: "/home/u/../x" gives "/home/x". Falls back to "/" if the result comes out empty.
QString normalFolder(const QString& p) {
  QString abs = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
  return abs.isEmpty() ? QStringLiteral("/") : abs;
}

// Takes a folder for a list's Path (a missing one is error 76); true when it
// differs from the folder the list had.
bool takeFolder(QString& path, const QString& p) {
  const QString folder = normalFolder(p);
  // Throws before path is touched, so a failed set leaves the old folder and list as they were.
  // The message names the text as given, not the cleaned path.
  if (p.isEmpty() || !QFileInfo(folder).isDir()) pathNotFound(p);
  const bool changed = folder != path;
  path = folder;
  return changed;
}

// Joins without doubling the slash at the root: ("/", "etc") gives "/etc", while ("/home", "u")
// gives "/home/u".
QString childPath(const QString& folder, const QString& name) {
  return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}
}  // namespace

// ---- DriveListBox ------------------------------------------------------------------

DriveListBox::DriveListBox(Container* container) : Control(container) {
  combo_ = new QComboBox(container ? container->containerWidget() : nullptr);
  combo_->addItem(QStringLiteral("/"));
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(combo_);
  Move(0, 0, 2535, 300);
}

void DriveListBox::setDrive(const QString& d) {
  // Only blank text fails; "C:", "/tmp" or any other text leaves Drive at "/".
  if (d.trimmed().isEmpty()) throw rt::RuntimeError(68, QStringLiteral("设备不可用"));
  // The one drive of this system: nothing changes, no Change fires.
}

QString DriveListBox::List(int i) const {
  // ListCount is 1, so index 0 is the only valid entry.
  if (i != 0) badSubscript();
  return QStringLiteral("/");
}

// ---- DirListBox -----------------------------------------------------------------------

DirListBox::DirListBox(Container* container) : Control(container) {
  list_ = new QListWidget(container ? container->containerWidget() : nullptr);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // While syncing_ is set, code is moving the row itself and has already set listIndex_, so the
  // handler keeps out and cannot overwrite it. Rows become list indexes through listIndexOfRow.
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) {
    if (!syncing_ && row >= 0) listIndex_ = listIndexOfRow(row);
  });
  // Activating a row in the widget opens that entry as the new Path, which fires Change if the
  // folder differs.
  QObject::connect(list_, &QListWidget::itemActivated, list_, [this](QListWidgetItem* it) {
    if (syncing_ || !it) return;
    const int li = listIndexOfRow(list_->row(it));
    setPath(List(li));
  });
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(list_);
  listenTo(list_->viewport());
  Move(0, 0, 2535, 2190);
  // Starts at the process's current folder; no Change fires for it.
  path_ = normalFolder(QDir::currentPath());
  fill();
}

void DirListBox::setPath(const QString& p) {
  // fill runs even when the folder is the same, so setting Path to itself re-reads it.
  const bool changed = takeFolder(path_, p);
  fill();
  if (changed) raise(Change);
}

void DirListBox::Refresh() {
  fill();
  Control::Refresh();
}

void DirListBox::fill() {
  ancestors_.clear();
  QString f = path_;
  // Walks up one parent at a time: for "/home/u" it prepends "/home", then "/", giving ["/",
  // "/home"], and stops at "/". For Path "/" the list stays empty.
  while (f != QLatin1String("/") && !f.isEmpty()) {
    f = QFileInfo(f).path();
    ancestors_.prepend(f);
  }
  subfolders_.clear();
  for (const QString& name : osx::listFolders(path_)) subfolders_ << childPath(path_, name);
  syncing_ = true;
  list_->clear();
  int depth = 0;
  // Each level is indented two spaces deeper: "/" at 0, "home" at 2, the folder "u" at 4 and its
  // subfolders at 6. The root shows as "/" because it has no file name.
  for (const QString& a : ancestors_)
    list_->addItem(QString(depth++ * 2, QLatin1Char(' ')) + (a == QLatin1String("/") ? a : QFileInfo(a).fileName()));
  list_->addItem(QString(depth * 2, QLatin1Char(' ')) + (path_ == QLatin1String("/") ? path_ : QFileInfo(path_).fileName()));
  for (const QString& s : subfolders_) list_->addItem(QString((depth + 1) * 2, QLatin1Char(' ')) + QFileInfo(s).fileName());
  // A fresh fill always leaves ListIndex at -1, the folder itself, with that row current.
  listIndex_ = -1;
  list_->setCurrentRow(rowOf(-1));
  syncing_ = false;
}

int DirListBox::rowOf(int li) const {
  // Rows: ancestors (0..a-1), the folder itself (a), subfolders (a+1..).
  const int a = int(ancestors_.size());
  // With ancestors ["/", "/home"] (a = 2): -1 maps to row 2, 0 to row 3, -2 to row 1 and -3 to row
  // 0. listIndexOfRow is the inverse: row 3 gives 0.
  return li >= 0 ? a + 1 + li : a + 1 + li;
}

int DirListBox::listIndexOfRow(int row) const { return row - int(ancestors_.size()) - 1; }

QString DirListBox::List(int i) const {
  if (i >= 0) {
    if (i >= subfolders_.size()) badSubscript();
    return subfolders_[i];
  }
  if (i == -1) return path_;
  const int a = int(ancestors_.size()) + 1 + i;  // -2 -> parent (last ancestor)
  // With two ancestors, -3 gives 0 (the root) and -4 gives -1, which is out of range.
  if (a < 0) badSubscript();
  return ancestors_[a];
}

void DirListBox::setListIndex(int i) {
  (void)List(i);  // range check
  // Click fires even when the index is unchanged.
  listIndex_ = i;
  syncing_ = true;
  list_->setCurrentRow(rowOf(i));
  syncing_ = false;
  raise(Click);
}

void DirListBox::clickEntry(int i) {
  // A disabled list ignores clicks, but code can still set ListIndex.
  if (!Enabled()) return;
  setListIndex(i);
}

void DirListBox::dblClickEntry(int i) {
  if (!Enabled()) return;
  // Order: Click, then DblClick, then the folder opens. A DblClick handler still sees the old Path
  // and the chosen ListIndex; setPath then refills and resets ListIndex to -1.
  setListIndex(i);
  raise(DblClick);
  setPath(List(i));
}

void DirListBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  // Only another DirListBox passes on its folder; the copy's list is re-read and no Change fires.
  if (auto* o = dynamic_cast<const DirListBox*>(&other)) {
    path_ = o->path_;
    fill();
  }
}

// ---- FileListBox ----------------------------------------------------------------------

FileListBox::FileListBox(Container* container) : Control(container) {
  list_ = new QListWidget(container ? container->containerWidget() : nullptr);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) {
    // Row -1 (no current row) is kept as ListIndex -1 as well.
    if (!syncing_) listIndex_ = row;
  });
  setDefaultColors(vbWindowBackground, vbWindowText);
  attach(list_);
  listenTo(list_->viewport());
  Move(0, 0, 2535, 2190);
  path_ = normalFolder(QDir::currentPath());
  fill();
}

void FileListBox::setPath(const QString& p) {
  const bool changed = takeFolder(path_, p);
  fill();
  if (changed) raise(PathChange);
}

void FileListBox::setPattern(const QString& p) {
  // An empty pattern is the same as "*.*", so setting "" after "*.*" fires no PatternChange,
  // though the list is still re-read.
  const QString pattern = p.isEmpty() ? QStringLiteral("*.*") : p;
  const bool changed = pattern != pattern_;
  pattern_ = pattern;
  fill();
  if (changed) raise(PatternChange);
}

QString FileListBox::FileName() const {
  // -1, or any index past the end of files_, gives "".
  return listIndex_ >= 0 && listIndex_ < files_.size() ? files_[listIndex_] : QString();
}

void FileListBox::setFileName(const QString& f) {
  QString name = f;
  const int slash = name.lastIndexOf(QLatin1Char('/'));
  // "/tmp/a.txt" sets Path "/tmp" (firing PathChange if new) and keeps "a.txt"; "/a.txt" has its
  // slash at 0 and goes to "/". A bad folder throws 76 here, before the name is looked at.
  if (slash >= 0) {
    setPath(slash == 0 ? QStringLiteral("/") : name.left(slash));
    name = name.mid(slash + 1);
  }
  // A name ending in a slash, such as "/tmp/", only changes Path.
  if (name.isEmpty()) return;
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
    setPattern(name);
    return;
  }
  // Exact, case-sensitive match against the current list; a name not found changes nothing and
  // fires no Click.
  for (int i = 0; i < files_.size(); ++i)
    if (files_[i] == name) {
      setListIndex(i);
      return;
    }
}

QString FileListBox::List(int i) const {
  if (i < 0 || i >= files_.size()) badSubscript();
  return files_[i];
}

void FileListBox::setListIndex(int i) {
  // -1 is allowed and clears ListIndex; it still fires Click.
  if (i < -1 || i >= files_.size()) badSubscript();
  listIndex_ = i;
  syncing_ = true;
  // In the multi-select modes NoUpdate moves the current row without changing which items are
  // selected.
  if (multiSelect_ == 0) list_->setCurrentRow(i);
  else list_->setCurrentRow(i, QItemSelectionModel::NoUpdate);
  syncing_ = false;
  raise(Click);
}

bool FileListBox::Selected(int i) const {
  if (i < 0 || i >= files_.size()) badSubscript();
  return list_->item(i)->isSelected();
}

void FileListBox::setSelected(int i, bool s) {
  if (i < 0 || i >= files_.size()) badSubscript();
  syncing_ = true;
  // In single mode, selecting one item first clears the others; deselecting leaves the rest alone.
  if (multiSelect_ == 0 && s) list_->clearSelection();
  list_->item(i)->setSelected(s);
  syncing_ = false;
}

void FileListBox::setMultiSelect(int m) {
  multiSelect_ = m;
  // Any value other than 1 or 2 is stored as given but behaves as single selection.
  list_->setSelectionMode(m == 1   ? QAbstractItemView::MultiSelection
                          : m == 2 ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

void FileListBox::Refresh() {
  fill();
  Control::Refresh();
}

void FileListBox::fill() {
  // Each call reads the folder again, which drops any selection and resets ListIndex to -1.
  files_ = osx::listFiles(path_, pattern_);
  syncing_ = true;
  list_->clear();
  list_->addItems(files_);
  listIndex_ = -1;
  list_->setCurrentRow(-1);
  syncing_ = false;
}

void FileListBox::clickEntry(int i) {
  if (!Enabled()) return;
  if (i < 0 || i >= files_.size()) badSubscript();
  syncing_ = true;
  // Only mode 1 toggles; modes 0 and 2 treat a click as selecting just that entry.
  if (multiSelect_ == 1) {
    list_->item(i)->setSelected(!list_->item(i)->isSelected());
  } else {
    list_->clearSelection();
    list_->item(i)->setSelected(true);
  }
  list_->setCurrentRow(i, QItemSelectionModel::NoUpdate);
  syncing_ = false;
  // Set by hand after syncing_ ends, because the guard kept the row handler from doing it.
  listIndex_ = i;
  raise(Click);
}

void FileListBox::dblClickEntry(int i) {
  // Click fires before DblClick; an index outside the list throws 381 before either.
  clickEntry(i);
  raise(DblClick);
}

void FileListBox::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const FileListBox*>(&other)) {
    path_ = o->path_;
    pattern_ = o->pattern_;
    // Goes through setMultiSelect rather than a plain copy, so the widget's selection mode
    // follows.
    setMultiSelect(o->multiSelect_);
    fill();
  }
}

}  // namespace ui
