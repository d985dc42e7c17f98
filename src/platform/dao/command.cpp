// The wait for a locked database file: per statement, or once per command.
#include "platform/dao/command.h"

#include "platform/dao/internal.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace dao {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_mutex;
int g_wait = 5000;

// The command under way.
struct Command {
  bool active = false;
  int remaining = 0;  // milliseconds this command may still wait
  QString locked;     // the file whose lock outlasted the wait
};
Command g_command;

// Outside commands: when the present statement began to wait.
thread_local Clock::time_point t_waitStart;

int elapsedSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace

CommandScope::CommandScope() : CommandScope(LockWait()) {}

CommandScope::CommandScope(int waitMs) {
  std::lock_guard<std::mutex> lock(g_mutex);
  savedActive_ = g_command.active;
  savedRemaining_ = g_command.remaining;
  savedLocked_ = g_command.locked;
  g_command = Command{true, std::max(0, waitMs), QString()};
}

CommandScope::~CommandScope() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_command = Command{savedActive_, savedRemaining_, savedLocked_};
}

QString CommandScope::LockedFile() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_command.locked;
}

int LockWait() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_wait;
}

void SetLockWait(int milliseconds) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_wait = std::max(0, milliseconds);
}

namespace detail {

int WaitForLock(void* connection, int attempt) {
  // short sleeps first: most locks go within a few milliseconds
  static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  const int step = attempt < 12 ? kSteps[attempt] : 100;
  int sleep = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_command.active) {
      if (g_command.remaining <= 0) {
        if (g_command.locked.isEmpty() && connection)
          g_command.locked = static_cast<const Connection*>(connection)->path;
        return 0;
      }
      sleep = std::min(step, g_command.remaining);
    } else {
      if (attempt == 0) t_waitStart = Clock::now();
      const int left = g_wait - elapsedSince(t_waitStart);
      if (left <= 0) return 0;
      sleep = std::min(step, left);
    }
  }
  const Clock::time_point before = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_command.active) g_command.remaining -= std::max(sleep, elapsedSince(before));
  return 1;
}

}  // namespace detail

}  // namespace dao
