// Errors at the window layer.
//
// The event boundary: every event handler runs through runHandler(). An
// rt::RuntimeError (the database layer's errors derive from it) or any
// std::exception that escapes the handler stops that operation; the error
// hooks run (for instance "cancel the pending edit"), a message box titled
// "操作提示" with the exclamation icon says "操作失败：" and the error's text,
// and the program keeps running.
//
// Each such run is one command for the database layer: it waits for a file
// locked by another program at most once (dao::CommandScope). When that wait
// ran out, the message says so, naming the file, instead of the error's own
// text; a handler whose steps swallowed the lock errors gets that one
// message too.
//
// A handler fired by code inside another handler (a Change raised because
// code set a text) lets its error travel on to the outer handler, so the
// whole user operation stops and one message is shown.
//
// The ignore-step helper: routines that ignore errors and go on with the
// next statement wrap each statement:
//     ui::ResumeNext([&] { lblA.setCaption(rs.field("标题").toString()); });
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

#include "platform/runtime/variant.h"

namespace ui {

// Runs one event handler through the boundary. Returns false when an error
// stopped it (the error has been reported, or passed on to an outer handler).
bool runHandler(const std::function<void()>& handler);

// How many handlers are running right now (0 outside any event).
int handlerDepth();

// The text shown for an error: "操作失败：" + its message.
QString failureText(const std::exception& e);

// The text shown once for a command that found the database `file` locked by
// another program beyond its wait (see dao::CommandScope): it names the file
// and says the operation was not done.
QString lockedText(const QString& file);

// Hooks run after an error stopped an operation, before the message box.
// Returns an id for removeErrorHook.
int addErrorHook(std::function<void(const std::exception&)> hook);
void removeErrorHook(int id);

// The last error swallowed by ResumeNext or caught by TryStep, like the
// classic Err: a step that runs cleanly under ResumeNext leaves it as it was;
// TryStep clears it first (number 0, empty description when clean).
// One per thread.
struct ErrInfo {
  int Number = 0;
  QString Description;
};
ErrInfo& Err();

// Runs one statement and swallows its error (rt::RuntimeError or any
// std::exception), recording it in Err(). Returns true when it ran cleanly.
template <class F>
bool ResumeNext(F&& step) {
  try {
    std::forward<F>(step)();
    return true;
  } catch (const rt::RuntimeError& e) {
    Err() = {e.number(), e.message()};
  } catch (const std::exception& e) {
    Err() = {-1, QString::fromUtf8(e.what())};
  }
  return false;
}

// Runs a block and gives back the number of the error that ended it (0 when
// it ran cleanly): the "trap errors and show a message" routines use it.
template <class F>
int TryStep(F&& block) {
  Err() = {};
  ResumeNext(std::forward<F>(block));
  return Err().Number;
}

}  // namespace ui
