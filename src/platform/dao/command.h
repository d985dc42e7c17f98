// Waiting for a database that another program holds locked.
//
// A statement that finds the file locked waits for the lock to go. Outside
// any command each statement waits on its own, up to LockWait(). Inside a
// command (one user action: the event boundary opens a CommandScope around
// every event handler it runs) the whole command waits at most LockWait() in
// all: once that wait has run out, every further statement of the command
// that finds the file locked fails at once with error 3260, so the window
// answers after one wait instead of one wait per read.
//
//   {
//     dao::CommandScope command;        // a fresh wait
//     ... handler ...
//     if (!command.LockedFile().isEmpty()) ...  // the wait ran out
//   }
#pragma once

#include <QString>

namespace dao {

class CommandScope {
 public:
  CommandScope();   // starts a command with the full wait
  // Housekeeping inside or outside a command: it waits at most `waitMs` in
  // all, and a lock it meets is its own (an enclosing command neither
  // loses its wait to it nor hears of it).
  explicit CommandScope(int waitMs);
  ~CommandScope();  // the enclosing command (if any) goes on with its own wait
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

  // The database file whose lock outlasted this command's wait; empty while
  // every lock went in time.
  QString LockedFile() const;

 private:
  bool savedActive_;
  int savedRemaining_;
  QString savedLocked_;
};

// The longest wait for a locked file, in milliseconds: per statement outside
// commands, per command inside one. 5000 unless set.
int LockWait();
void SetLockWait(int milliseconds);

namespace detail {
// The busy handler every connection runs (SQLite's busy-handler signature);
// `connection` is the detail::Connection it belongs to.
int WaitForLock(void* connection, int attempt);
}  // namespace detail

}  // namespace dao
