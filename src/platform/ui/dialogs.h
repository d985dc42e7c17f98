// Message boxes, the open/save and colour dialogs, behind one replaceable
// interface. The program runs on QtDialogs; tests install ScriptedDialogs,
// queue the answers and read back every message shown.
//
//     ui::ScopedScriptedDialogs dlg;          // in a test
//     dlg->answerMsgBox(ui::vbCancel);
//     ... click ...
//     EXPECT_EQ(dlg->lastMessage().prompt, "确定要删除吗？");
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// Buttons and icons of MsgBox (combine with |).
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton1 = 0,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

// MsgBox results.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title of a message box shown without one.
QString defaultMsgBoxTitle();  // "Qivora（电子像册）"

// Error raised by a common dialog's Cancel when CancelError is set.
inline constexpr int kErrCancel = 32755;

// A common dialog's Flags: the save dialog asks before an existing file is
// chosen (ConfirmReplace); answering No brings the dialog back.
inline constexpr int cdlOFNOverwritePrompt = 2;

// The question before an existing file is replaced: "PATH 已存在。" and
// "要替换它吗？" with Yes and No and the exclamation icon; an empty title
// shows "另存为". True when the answer is Yes.
bool ConfirmReplace(const QString& path, const QString& title = QString());

struct MessageRecord {
  QString prompt;
  QString title;     // as shown (the default title filled in)
  int style = 0;     // buttons | icon | default button as passed
  int buttons = 0;   // style & 7
  int icon = 0;      // style & 0x70
  int result = 0;    // what the box answered
};

struct FileDialogRequest {
  bool save = false;
  QString title;
  QString filter;       // "BMP文件|*.bmp|JPG文件|*.jpg"
  int filterIndex = 1;  // 1-based
  QString initDir;
  QString fileName;
  QString defaultExt;
  int flags = 0;
};

struct FileDialogAnswer {
  bool accepted = false;
  QString fileName;  // full path
  int filterIndex = 1;
};

struct ColorDialogRequest {
  QString title;
  Color color = 0;  // preset
  int flags = 0;
};

struct ColorDialogAnswer {
  bool accepted = false;
  Color color = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs();
  // Returns one of the MsgBoxResult values. title is never empty here.
  virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
  virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;
  virtual ColorDialogAnswer colorDialog(const ColorDialogRequest& request) = 0;
};

// The dialogs in use (QtDialogs until something else is installed).
Dialogs& dialogs();
// Installs an implementation; returns the previous one.
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> d);

// True while one of our dialogs is up (focus events are not fired then).
bool dialogUp();

// MsgBox through the installed implementation; an empty title shows the
// default title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
// How many message boxes have been shown so far (a command that told the
// user of its trouble itself needs no second message).
int MessagesShown();

// The real dialogs (QMessageBox with "确定"/"取消"/"是"/"否", QFileDialog,
// QColorDialog). None of them changes the working directory. A file type
// shows exactly its text in the filter ("BMP文件(*.bmp)"), and the save
// dialog asks nothing itself: the common dialog control asks before a file
// is replaced when its flags say so.
class QtDialogs : public Dialogs {
 public:
  int msgBox(const QString& prompt, int style, const QString& title) override;
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
  ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override;
};

// Test dialogs: answers come from queues; an empty queue gives the default
// answer (the first button of a message box: vbOK or vbYes; Cancel for a
// file or colour dialog). Every message and request is recorded.
class ScriptedDialogs : public Dialogs {
 public:
  int msgBox(const QString& prompt, int style, const QString& title) override;
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
  ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override;

  void answerMsgBox(int result) { msgAnswers_.push_back(result); }
  void answerFile(const QString& path, int filterIndex = 0);  // filterIndex 0: keep the request's
  void cancelFile() { fileAnswers_.push_back(FileDialogAnswer{}); }
  void answerColor(Color c) { colorAnswers_.push_back({true, c}); }
  void cancelColor() { colorAnswers_.push_back(ColorDialogAnswer{}); }

  const std::vector<MessageRecord>& messages() const { return messages_; }
  MessageRecord lastMessage() const { return messages_.empty() ? MessageRecord{} : messages_.back(); }
  QStringList prompts() const;
  void clearMessages() { messages_.clear(); }
  const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
  const std::vector<ColorDialogRequest>& colorRequests() const { return colorRequests_; }
  int pendingAnswers() const { return int(msgAnswers_.size() + fileAnswers_.size() + colorAnswers_.size()); }

  // Called with every message as it is shown (before the answer is taken).
  std::function<void(const MessageRecord&)> onMessage;
  // Answers a message when no answer is queued (instead of the first button).
  std::function<int(const MessageRecord&)> responder;

 private:
  std::deque<int> msgAnswers_;
  std::deque<FileDialogAnswer> fileAnswers_;
  std::deque<ColorDialogAnswer> colorAnswers_;
  std::vector<MessageRecord> messages_;
  std::vector<FileDialogRequest> fileRequests_;
  std::vector<ColorDialogRequest> colorRequests_;
};

// Installs ScriptedDialogs for its lifetime and puts the previous back.
class ScopedScriptedDialogs {
 public:
  ScopedScriptedDialogs();
  ~ScopedScriptedDialogs();
  ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
  ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
  ScriptedDialogs* operator->() { return d_; }
  ScriptedDialogs& operator*() { return *d_; }

 private:
  ScriptedDialogs* d_;
  std::unique_ptr<Dialogs> previous_;
};

// The common dialog control of a window (not visible): set its properties,
// call ShowOpen/ShowSave/ShowColor. On Cancel: with CancelError set, error
// 32755 "取消" is raised; otherwise FileName becomes "" (Color unchanged).
// ShowSave with cdlOFNOverwritePrompt in Flags asks ConfirmReplace for a
// chosen file that exists and shows the dialog again on No.
class CommonDialog : public Control {
 public:
  explicit CommonDialog(Container* container);

  QString DialogTitle() const { return title_; }
  void setDialogTitle(const QString& t) { title_ = t; }
  QString Filter() const { return filter_; }
  void setFilter(const QString& f) { filter_ = f; }
  int FilterIndex() const { return filterIndex_; }
  void setFilterIndex(int i) { filterIndex_ = i; }
  QString InitDir() const { return initDir_; }
  void setInitDir(const QString& d) { initDir_ = d; }
  QString FileName() const { return fileName_; }
  void setFileName(const QString& f) { fileName_ = f; }
  QString FileTitle() const;  // the name part of FileName
  QString DefaultExt() const { return defaultExt_; }
  void setDefaultExt(const QString& e) { defaultExt_ = e; }
  int Flags() const { return flags_; }
  void setFlags(int f) { flags_ = f; }
  bool CancelError() const { return cancelError_; }
  void setCancelError(bool b) { cancelError_ = b; }
  Color DialogColor() const { return color_; }  // the Color property
  void setDialogColor(Color c) { color_ = c; }

  void ShowOpen();
  void ShowSave();
  void ShowColor();

 protected:
  void copyPropertiesFrom(const Control& other) override;

 private:
  void showFile(bool save);
  QString title_, filter_, initDir_, fileName_, defaultExt_;
  int filterIndex_ = 1;
  int flags_ = 0;
  bool cancelError_ = false;
  Color color_ = 0;
};

}  // namespace ui
