#include "platform/ui/errors.h"

#include <map>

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

void report(const std::exception& e) {
  auto copy = hooks();  // a hook may remove itself
  for (auto& [id, hook] : copy) {
    try {
      hook(e);
    } catch (...) {
    }
  }
  try {
    MsgBox(failureText(e), vbExclamation, QStringLiteral("操作提示"));
  } catch (...) {
  }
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
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    report(e);
  }
  return false;
}

int handlerDepth() { return g_depth; }

QString failureText(const std::exception& e) {
  if (auto* re = dynamic_cast<const rt::RuntimeError*>(&e))
    return QStringLiteral("操作失败：") + re->message();
  return QStringLiteral("操作失败：") + QString::fromUtf8(e.what());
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
