/*
 * Routes message boxes and file and colour dialogs through one process-wide Dialogs object. It is
 * QtDialogs by default and can be replaced with installDialogs; ScopedScriptedDialogs swaps in a
 * ScriptedDialogs for one scope. MsgBox fills in the default title, counts each message and holds
 * a DialogUp guard so dialogUp() is true while it runs; CommonDialog does the same around its
 * dialogs. QtDialogs maps a MsgBox style onto QMessageBox buttons and icons, and a "text|pattern"
 * filter onto Qt name filters; ScriptedDialogs answers from queues and records each request.
 * CommonDialog::showFile repeats the file dialog while ConfirmReplace is answered No.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/form.h"

namespace ui {

namespace {
std::unique_ptr<Dialogs>& current() {
  // A function-local static makes the default exist on first use, whatever the order of static
  // initialization.
  static std::unique_ptr<Dialogs> d = std::make_unique<QtDialogs>();
  return d;
}
int g_dialogDepth = 0;

// The guard restores the depth even when a dialog throws.
struct DialogUp {
  DialogUp() { ++g_dialogDepth; }
  ~DialogUp() { --g_dialogDepth; }
};

// The buttons of a MsgBox style, in order.
std::vector<int> buttonsOf(int style) {
  // Only the low three bits pick the buttons; icon and default-button bits are ignored, and
  // unknown values such as 6 or 7 give OK alone.
  switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

QString buttonText(int b) {
  switch (b) {
    case vbOK: return QStringLiteral("确定");
    case vbCancel: return QStringLiteral("取消");
    case vbAbort: return QStringLiteral("中止");
    case vbRetry: return QStringLiteral("重试");
    case vbIgnore: return QStringLiteral("忽略");
    case vbYes: return QStringLiteral("是");
    case vbNo: return QStringLiteral("否");
    default: return QString();
  }
}

int defaultButton(int style) {
  auto b = buttonsOf(style);
  // Bits 8-9 choose the default, clamped to the last button. Example: vbYesNo|vbDefaultButton3 =
  // 516 gives which 2, clamped to index 1, so the result is vbNo.
  int which = (style >> 8) & 3;
  return b[std::min<size_t>(which, b.size() - 1)];
}

// "BMP文件|*.bmp|JPG文件|*.jpg" -> "BMP文件 (*.bmp);;JPG文件 (*.jpg)"
QStringList qtFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split('|');
  // Entries come in text/pattern pairs, and a trailing text without a pattern is dropped;
  // semicolons become spaces because Qt separates patterns with spaces, e.g. "*.jpg;*.jpeg"
  // becomes "*.jpg *.jpeg".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    out << parts[i] + " (" + pattern + ")";
  }
  return out;
}

QWidget* activeWindow() {
  // The active form's window is preferred as parent; otherwise Qt's active window is used, which
  // may be null.
  if (Form* f = Screen::ActiveForm()) return f->window();
  return QApplication::activeWindow();
}
}  // namespace

Dialogs::~Dialogs() = default;

QString defaultMsgBoxTitle() { return QStringLiteral("Qivora（电子像册）"); }

Dialogs& dialogs() { return *current(); }

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> d) {
  auto old = std::move(current());
  // Installing null puts a fresh QtDialogs in place, so dialogs() always has an object; the old
  // one is returned so the caller can put it back.
  current() = d ? std::move(d) : std::make_unique<QtDialogs>();
  return old;
}

bool dialogUp() { return g_dialogDepth > 0; }

namespace {
int g_messagesShown = 0;
}

int MessagesShown() { return g_messagesShown; }

int MsgBox(const QString& prompt, int style, const QString& title) {
  DialogUp up;
  // The count rises before the box is shown, so it counts even if msgBox throws.
  ++g_messagesShown;
  return dialogs().msgBox(prompt, style, title.isEmpty() ? defaultMsgBoxTitle() : title);
}

bool ConfirmReplace(const QString& path, const QString& title) {
  const QString prompt = QDir::toNativeSeparators(path) + QStringLiteral(" 已存在。\n要替换它吗？");
  return MsgBox(prompt, vbYesNo | vbExclamation, title.isEmpty() ? QStringLiteral("另存为") : title) == vbYes;
}

// ---- Qt -----------------------------------------------------------------------

int QtDialogs::msgBox(const QString& prompt, int style, const QString& title) {
  QMessageBox box(activeWindow());
  box.setWindowTitle(title);
  box.setText(prompt);
  switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::map<QAbstractButton*, int> results;
  const int def = defaultButton(style);
  for (int b : buttonsOf(style)) {
    // Cancel and No take the reject role; every other button accepts.
    QMessageBox::ButtonRole role = (b == vbCancel || b == vbNo) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    QPushButton* pb = box.addButton(buttonText(b), role);
    results[pb] = b;
    if (b == def) box.setDefaultButton(pb);
    // Escape maps to Cancel, or to the only button of a one-button box; a Yes/No box gets no
    // escape button.
    if (b == vbCancel || (buttonsOf(style).size() == 1)) box.setEscapeButton(pb);
  }
  box.exec();
  // If the box closed without one of our buttons, the answer falls back to Cancel when offered,
  // else the first button.
  auto it = results.find(box.clickedButton());
  if (it != results.end()) return it->second;
  const auto bs = buttonsOf(style);
  for (int b : bs)
    if (b == vbCancel) return vbCancel;
  return bs.front();
}

FileDialogAnswer QtDialogs::fileDialog(const FileDialogRequest& r) {
  QFileDialog dlg(activeWindow(), r.title);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  // The filter's own texts, as the program wrote them, name the file types;
  // the patterns stay behind them for the dialog's own use.
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  // Replacing is asked by CommonDialog (through MsgBox), not here.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = qtFilters(r.filter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // Example: FilterIndex 5 with two filters clamps to 2, which selects filters[1].
    const int idx = std::clamp(r.filterIndex, 1, int(filters.size())) - 1;
    dlg.selectNameFilter(filters[idx]);
  }
  QString dir = r.initDir;
  // Without InitDir, the folder of FileName is opened, and only its name part is preselected.
  if (dir.isEmpty() && !r.fileName.isEmpty()) dir = QFileInfo(r.fileName).absolutePath();
  if (!dir.isEmpty()) dlg.setDirectory(dir);
  if (!r.fileName.isEmpty()) dlg.selectFile(QFileInfo(r.fileName).fileName());
  if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
  FileDialogAnswer a;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return a;
  a.accepted = true;
  a.fileName = QDir::toNativeSeparators(dlg.selectedFiles().first());
  // indexOf gives -1 for an unknown filter, making 0, so the request's index is kept.
  a.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
  if (a.filterIndex <= 0) a.filterIndex = r.filterIndex;
  return a;
}

ColorDialogAnswer QtDialogs::colorDialog(const ColorDialogRequest& r) {
  QColorDialog dlg(toQColor(r.color), activeWindow());
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  if (!r.title.isEmpty()) dlg.setWindowTitle(r.title);
  ColorDialogAnswer a;
  if (dlg.exec() != QDialog::Accepted) return a;
  a.accepted = true;
  a.color = fromQColor(dlg.selectedColor());
  return a;
}

// ---- scripted -------------------------------------------------------------------

int ScriptedDialogs::msgBox(const QString& prompt, int style, const QString& title) {
  MessageRecord m;
  m.prompt = prompt;
  m.title = title;
  m.style = style;
  m.buttons = style & 7;
  m.icon = style & 0x70;
  // onMessage sees the message before an answer is chosen: a queued answer first, then responder,
  // then the style's default button.
  if (onMessage) onMessage(m);
  if (!msgAnswers_.empty()) {
    m.result = msgAnswers_.front();
    msgAnswers_.pop_front();
  } else if (responder) {
    m.result = responder(m);
  } else {
    m.result = defaultButton(style);
  }
  messages_.push_back(m);
  return m.result;
}

FileDialogAnswer ScriptedDialogs::fileDialog(const FileDialogRequest& r) {
  fileRequests_.push_back(r);
  // An empty queue answers with a default FileDialogAnswer, which is not accepted, i.e. Cancel.
  if (fileAnswers_.empty()) return {};
  FileDialogAnswer a = fileAnswers_.front();
  fileAnswers_.pop_front();
  // answerFile's filterIndex 0 means keep the request's index.
  if (a.accepted && a.filterIndex == 0) a.filterIndex = r.filterIndex;
  return a;
}

ColorDialogAnswer ScriptedDialogs::colorDialog(const ColorDialogRequest& r) {
  colorRequests_.push_back(r);
  if (colorAnswers_.empty()) return {};
  ColorDialogAnswer a = colorAnswers_.front();
  colorAnswers_.pop_front();
  return a;
}

void ScriptedDialogs::answerFile(const QString& path, int filterIndex) {
  fileAnswers_.push_back({true, path, filterIndex});
}

QStringList ScriptedDialogs::prompts() const {
  QStringList l;
  for (auto& m : messages_) l << m.prompt;
  return l;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
  auto d = std::make_unique<ScriptedDialogs>();
  // d_ is taken before ownership moves; it stays valid while installed, and the destructor's
  // reinstall of the previous object destroys the scripted one.
  d_ = d.get();
  previous_ = installDialogs(std::move(d));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() { installDialogs(std::move(previous_)); }

// ---- the common dialog control ----------------------------------------------------

CommonDialog::CommonDialog(Container* container) : Control(container) {}

QString CommonDialog::FileTitle() const { return QFileInfo(fileName_).fileName(); }

void CommonDialog::copyPropertiesFrom(const Control& other) {
  Control::copyPropertiesFrom(other);
  if (auto* o = dynamic_cast<const CommonDialog*>(&other)) {
    title_ = o->title_;
    filter_ = o->filter_;
    initDir_ = o->initDir_;
    fileName_ = o->fileName_;
    defaultExt_ = o->defaultExt_;
    filterIndex_ = o->filterIndex_;
    flags_ = o->flags_;
    cancelError_ = o->cancelError_;
    color_ = o->color_;
  }
}

void CommonDialog::showFile(bool save) {
  FileDialogRequest r;
  r.save = save;
  r.title = title_;
  r.filter = filter_;
  // A zero or negative FilterIndex is shown as the first filter.
  r.filterIndex = filterIndex_ <= 0 ? 1 : filterIndex_;
  r.initDir = initDir_;
  r.fileName = fileName_;
  r.defaultExt = defaultExt_;
  r.flags = flags_;
  FileDialogAnswer a;
  for (;;) {
    {
      DialogUp up;
      // The dialogs never change the working directory; keep it even so.
      const QString cwd = QDir::currentPath();
      a = dialogs().fileDialog(r);
      if (QDir::currentPath() != cwd) QDir::setCurrent(cwd);
    }
    // The loop ends unless a save with the overwrite flag chose a file that exists and the replace
    // question was answered No.
    if (!a.accepted || !save || !(flags_ & cdlOFNOverwritePrompt) || !QFileInfo::exists(a.fileName)) break;
    if (ConfirmReplace(a.fileName, title_)) break;
    // No: the dialog comes back with the name and type chosen.
    r.fileName = a.fileName;
    r.initDir = QFileInfo(a.fileName).absolutePath();
    r.filterIndex = a.filterIndex;
  }
  if (!a.accepted) {
    // Cancel clears FileName even when CancelError then throws.
    fileName_.clear();
    if (cancelError_) throw rt::RuntimeError(kErrCancel, QStringLiteral("取消"));
    return;
  }
  fileName_ = a.fileName;
  // FilterIndex changes only when a file is accepted.
  filterIndex_ = a.filterIndex;
}

void CommonDialog::ShowOpen() { showFile(false); }
void CommonDialog::ShowSave() { showFile(true); }

void CommonDialog::ShowColor() {
  ColorDialogRequest r;
  r.title = title_;
  r.color = color_;
  r.flags = flags_;
  ColorDialogAnswer a;
  {
    DialogUp up;
    a = dialogs().colorDialog(r);
  }
  // A cancelled colour dialog leaves the Color property unchanged.
  if (!a.accepted) {
    if (cancelError_) throw rt::RuntimeError(kErrCancel, QStringLiteral("取消"));
    return;
  }
  color_ = a.color;
}

}  // namespace ui
