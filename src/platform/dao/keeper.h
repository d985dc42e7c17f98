// The housekeeping of the program's own database file, done at each start
// of the program in the background on a connection of its own:
//
// - Reclaiming: a stored picture is deleted only when no value in any
//   column of any table, nor any rowid, names it (its id as an integer, an
//   integral real, or exactly its decimal text) in a reading of one state
//   of the file (nothing else committed while the tables were read), and
//   such a reading at an earlier start found it unnamed too. A row that
//   another program holds elsewhere (a TEMP table, its memory) across one
//   start and then writes back still finds its picture; the bytes nothing
//   names are gone by the second quiet start after they lost their last
//   name. The tables are read in short pieces, so nobody waits for the
//   scan.
// - Restoring declarations: a table of the program rebuilt by another tool
//   (declarations rewritten as FLOAT, NUM or TEXT, 17 turned into 17.0 or
//   "17") gets the type names of the program's fields back, and so its
//   pictures; the rest of the tool's statement, the rows and their rowids
//   stay as they are. Done first; a table that cannot take them (STRICT)
//   keeps the tool's, and the reclaim goes on beside it, since the scan
//   reads a reference in every form it takes there.
// - Moving older pictures: pictures still inside the rows of the program's
//   own tables (albums made before the store) are moved into the store, a
//   few at a time, each step its own short transaction: a kill loses
//   nothing, freed pages are reused, and the window goes on meanwhile. A
//   picture larger than a step stays inside its row and is read there.
//
//   dao::StoreKeeper keeper(path, qvdata::ownTableStatement, events);  // runs until done
//   dao::StoreKeeper::RunOnce(path, own, dao::StoreKeeper::NewSession());  // one start, in this thread
//
// Nothing here shows a message or waits long for the file: a file locked by
// another program is tried again a second later.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace dao {

// For a table's name, the statement (Jet dialect) the program makes that
// table with; empty for tables that are not the program's.
using OwnStatements = std::function<QString(const QString& table)>;

class StoreKeeper {
 public:
  struct Progress {
    QString table;      // the table whose pictures are being moved; empty: all done
    int64_t done = 0;   // pictures moved of that table
    int64_t total = 0;  // pictures of that table to move
  };
  // A restore of a table's declarations that its values refuse: in
  // `field` (a UNIQUE or PRIMARY KEY of the tool's) two rows would hold
  // `value` once converted.
  struct Refusal {
    QString table;
    QString field;
    QString value;
  };
  struct Events {
    std::function<void(const Progress&)> progress;
    // A table got its declarations back: recordsets opened on it before
    // see its old field types; open them again.
    std::function<void(const QString& table)> restored;
    // A table keeps the tool's declarations because their conversion would
    // make two of its rows collide; every pass that meets it says so.
    std::function<void(const Refusal&)> refused;
  };
  // What one pass did.
  struct Pass {
    bool finished = false;  // false: the file was locked (or the pass was stopped); what was done is committed
    int64_t reclaimed = 0;  // stored pictures deleted
    int64_t marked = 0;     // stored pictures found unnamed for the first time
    int64_t moved = 0;      // pictures moved from their rows into the store
    QStringList restored;   // tables given back their declarations
    // Another connection committed while the reclaim read the tables, at
    // every try of the pass, and the reading found stored pictures
    // unnamed: it marked and deleted none of them (a later start reads
    // again).
    bool unsettled = false;
  };

  // An identity for one start of the program: store rows marked unnamed
  // under it are not deleted by passes of the same start.
  static uint64_t NewSession();
  // One pass in the calling thread (events too), on a connection of its
  // own. A file without the store, or one that cannot be written, needs
  // none: finished, with nothing done.
  static Pass RunOnce(const QString& path, const OwnStatements& own, uint64_t session, const Events& events = {});

  // Runs passes in a thread of its own until one finishes, a second
  // apart while the file is locked; events reach the main thread's event
  // loop. The destructor stops the pass under way (rolled back) and waits.
  StoreKeeper(const QString& path, OwnStatements own, Events events);
  ~StoreKeeper();
  // For tests: runs in the keeper's thread before each piece of the
  // reclaim's scan, when it has no read open, with the table about to be
  // read and the piece's number in it (0 first); empty: nothing.
  static void SetScanHook(std::function<void(const QString& table, int piece)> hook);
  // How long a disturbed reading of the reclaim may have taken to be read
  // again a moment later.
  static constexpr std::chrono::milliseconds kRescanWithin{1000};
  // For tests: that bound, so that a test on a slow or loaded machine sees
  // the same rule as a quick one.
  static void SetRescanWithin(std::chrono::milliseconds within);

  StoreKeeper(const StoreKeeper&) = delete;
  StoreKeeper& operator=(const StoreKeeper&) = delete;
  bool Finished() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dao
