#include "platform/ui/errors.h"

#include <map>

#include "platform/dao/command.h"
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/internal.h"

namespace ui {

namespace {
int g_depth = 0;
bool g_topLevelNext = false;
int g_nextHookId = 1;
std::map<int, std::function<void(const std::exception&)>>& hooks() {
  static std::map<int, std::function<void(const std::exception&)>> h;
  return h;
}

bool g_lockShown = false;

void show(const QString& text) {
  try {
    MsgBox(text, vbExclamation, QStringLiteral("操作提示"));
  } catch (...) {
  }
}

// One message for a command that met a database locked beyond its wait,
// however many of its steps failed on it; none while another such message
// is still up (a timer's command running behind it).
void reportLocked(const QString& file) {
  if (g_lockShown) return;
  g_lockShown = true;
  show(lockedText(file));
  g_lockShown = false;
}

// `lockedFile`: the database whose lock stopped the command, if one did.
void report(const std::exception& e, const QString& lockedFile) {
  auto copy = hooks();  // a hook may remove itself
  for (auto& [id, hook] : copy) {
    try {
      hook(e);
    } catch (...) {
    }
  }
  if (!lockedFile.isEmpty())
    reportLocked(lockedFile);
  else
    show(failureText(e));
}
}  // namespace

namespace detail {
TopLevelEvent::TopLevelEvent() : saved_(g_topLevelNext) { g_topLevelNext = true; }
TopLevelEvent::~TopLevelEvent() { g_topLevelNext = saved_; }
}  // namespace detail

bool runHandler(const std::function<void()>& handler) {
  if (!handler) return true;
  const bool topLevel = g_topLevelNext || g_depth == 0;
  g_topLevelNext = false;
  struct Depth {
    Depth() { ++g_depth; }
    ~Depth() { --g_depth; }
  } depth;
  if (!topLevel) {
    // Raised by code inside another handler: its error stops the outer one.
    handler();
    return true;
  }
  // One user command: it waits for a locked database at most once.
  dao::CommandScope command;
  const int shownBefore = MessagesShown();
  try {
    handler();
  } catch (const std::exception& e) {
    report(e, command.LockedFile());
    return false;
  }
  // steps that ignore their errors met the lock: the user hears of it once,
  // unless the handler has told of its trouble itself
  const QString locked = command.LockedFile();
  if (!locked.isEmpty() && MessagesShown() == shownBefore) reportLocked(locked);
  return true;
}

int handlerDepth() { return g_depth; }

QString failureText(const std::exception& e) {
  if (auto* re = dynamic_cast<const rt::RuntimeError*>(&e))
    return QStringLiteral("操作失败：") + re->message();
  return QStringLiteral("操作失败：") + QString::fromUtf8(e.what());
}

QString lockedText(const QString& file) {
  return QStringLiteral("数据库“%1”正被别的程序锁定，等候后仍未解锁，这次操作没有完成。请稍后再试。").arg(file);
}

int addErrorHook(std::function<void(const std::exception&)> hook) {
  int id = g_nextHookId++;
  hooks()[id] = std::move(hook);
  return id;
}

void removeErrorHook(int id) { hooks().erase(id); }

ErrInfo& Err() {
  thread_local ErrInfo err;
  return err;
}

}  // namespace ui
