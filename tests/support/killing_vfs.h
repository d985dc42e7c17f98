// SQLite's own file system with a question asked before each write and each
// sync of a file: whether the process ends there, or whether that write or
// sync fails. The kill tests' children make it the default, so that every
// connection opened afterwards (the program's, an ATTACH, a backup's copy)
// goes through it, and end themselves at a chosen write to disk, as a kill
// from outside would:
//
//   qvtest::InstallKillingVfs([](qvtest::DiskOp op, const char* path) {
//     if (op == qvtest::DiskOp::Sync && --left == 0) _exit(9);
//   });
//
// The failure tests make chosen writes fail as a full disk or a broken
// device would, with SQLite's I/O error:
//
//   qvtest::InstallFailingVfs([](qvtest::DiskOp, const char* path) { return failing && isAlbums(path); });
#pragma once

#include <sqlite3.h>

#include <functional>
#include <utility>

namespace qvtest {

enum class DiskOp { Write, Sync };

namespace killing_vfs {

struct File {
  const sqlite3_io_methods* pMethods;  // the sqlite3_file this is
  sqlite3_file* real;                  // the system's file, right behind
  const char* path;                    // valid until the file is closed (SQLite's promise); may be null
};

inline sqlite3_vfs*& base() {
  static sqlite3_vfs* v = nullptr;
  return v;
}
// Asked before each write and sync: true when it fails.
inline std::function<bool(DiskOp, const char*)>& fails() {
  static std::function<bool(DiskOp, const char*)> f;
  return f;
}
inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
inline bool ask(DiskOp op, sqlite3_file* f) { return fails() && fails()(op, reinterpret_cast<File*>(f)->path); }

inline int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  if (ask(DiskOp::Write, f)) return SQLITE_IOERR_WRITE;
  return real(f)->pMethods->xWrite(real(f), p, n, at);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
inline int xSync(sqlite3_file* f, int flags) {
  if (ask(DiskOp::Sync, f)) return SQLITE_IOERR_FSYNC;
  return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
inline int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
inline int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
  return real(f)->pMethods->xFetch(real(f), at, n, p);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

inline const sqlite3_io_methods kMethods = {3,         xClose,        xRead,       xWrite,   xTruncate,
                                            xSync,     xFileSize,     xLock,       xUnlock,  xCheckReservedLock,
                                            xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                            xShmBarrier, xShmUnmap,   xFetch,      xUnfetch};

inline int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->path = name;
  const int rc = base()->xOpen(base(), name, file->real, flags, outFlags);
  // (the system's files all have methods of the third version: shared memory, fetch)
  file->pMethods = file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace killing_vfs

// Makes the file system above the default (once; a later call only puts
// its question in place of the earlier one). `fails` runs before each write
// and each sync, with the file's path (null for SQLite's nameless temporary
// files); that write or sync fails when it answers true.
inline void InstallFailingVfs(std::function<bool(DiskOp, const char* path)> fails) {
  using namespace killing_vfs;
  static sqlite3_vfs vfs;
  killing_vfs::fails() = std::move(fails);
  if (base()) return;
  base() = sqlite3_vfs_find(nullptr);
  vfs = *base();
  vfs.zName = "qv-killing";
  vfs.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
  vfs.xOpen = &xOpen;
  sqlite3_vfs_register(&vfs, 1);
}

// The same with `before` run before each write and each sync, which may end
// the process; nothing fails.
inline void InstallKillingVfs(std::function<void(DiskOp, const char* path)> before) {
  InstallFailingVfs([before = std::move(before)](DiskOp op, const char* path) {
    before(op, path);
    return false;
  });
}

}  // namespace qvtest
