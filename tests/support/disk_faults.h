#pragma once
// Disks that misbehave, for the store's tests: a VFS over SQLite's own whose files fail as a
// full disk, a forbidden file or a failing disk would (runs anywhere), and a small tmpfs that
// really fills up or turns read-only (needs the right to mount; tests skip without it).

#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace vellaby::test {

class FaultyDisk {
 public:
  enum class Fault { Full, NoPermission, ReadError };

  /// Installs itself as SQLite's default VFS until it goes. With `when`, the fault shows only
  /// while `when()` says so, asked at each read or write: a disk that fills up or frees mid-run.
  explicit FaultyDisk(Fault fault, std::function<bool()> when = {}) {
    fault_ = fault;
    when_ = std::move(when);
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "vellaby-faulty-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = Open;
    vfs_.xGetLastError = [](sqlite3_vfs*, int, char*) { return lastErrno_; };
    vfs_.pNext = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() {
    when_ = {};
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->Real(); }
  static bool Is(Fault f) { return fault_ == f && (!when_ || when_()); }
  static int Fail(int code, int err) {
    lastErrno_ = err;
    return code;
  }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    f->pMethods = nullptr;
    if (Is(Fault::NoPermission) && (flags & SQLITE_OPEN_MAIN_DB))
      return Fail(SQLITE_CANTOPEN, EACCES);
    int rc = real_->xOpen(real_, name, R(f), flags, out);
    if (rc == SQLITE_OK) f->pMethods = &methods_;
    return rc;
  }

  static inline Fault fault_ = Fault::Full;
  static inline std::function<bool()> when_;
  static inline int lastErrno_ = 0;
  static inline sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  // Everything passes through but the faults; version 2, so SQLite does not map files itself.
  static inline const sqlite3_io_methods methods_ = {
      2,
      [](sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); },
      [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        if (Is(Fault::ReadError)) return Fail(SQLITE_IOERR_READ, EIO);
        return R(f)->pMethods->xRead(R(f), b, n, o);
      },
      [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        if (Is(Fault::Full)) return Fail(SQLITE_FULL, ENOSPC);
        return R(f)->pMethods->xWrite(R(f), b, n, o);
      },
      [](sqlite3_file* f, sqlite3_int64 s) { return R(f)->pMethods->xTruncate(R(f), s); },
      [](sqlite3_file* f, int fl) { return R(f)->pMethods->xSync(R(f), fl); },
      [](sqlite3_file* f, sqlite3_int64* s) { return R(f)->pMethods->xFileSize(R(f), s); },
      [](sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); },
      [](sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); },
      [](sqlite3_file* f, int* r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); },
      [](sqlite3_file* f, int op, void* a) { return R(f)->pMethods->xFileControl(R(f), op, a); },
      [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); },
      [](sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
      // A full disk cannot grow the shared-memory file either: that is where opening fails.
      [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
        if (extend && Is(Fault::Full)) return Fail(SQLITE_IOERR_SHMSIZE, ENOSPC);
        return R(f)->pMethods->xShmMap(R(f), pg, sz, extend, p);
      },
      [](sqlite3_file* f, int o, int n, int fl) { return R(f)->pMethods->xShmLock(R(f), o, n, fl); },
      [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
      [](sqlite3_file* f, int d) { return R(f)->pMethods->xShmUnmap(R(f), d); },
      nullptr,
      nullptr,
  };
};

/// A tmpfs of `kilobytes` mounted on `dir` while it lives.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& dir, int kilobytes) : dir_(dir) {
    std::filesystem::create_directories(dir);
    std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  bool SetReadOnly(bool readOnly) {
    unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, nullptr) == 0;
  }
  /// Writes a file that takes every free byte.
  void Fill(const std::string& name = "filler") const {
    FILE* f = std::fopen((std::filesystem::path(dir_) / name).c_str(), "wb");
    if (!f) return;
    static const char block[1024] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace vellaby::test
