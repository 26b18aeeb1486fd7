// Private: the store's only door to the operating system (files, folders, byte-range locks).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tx::os {

// Outcome of a system call: 0 or the errno value, with the call's words for messages.
struct Err {
  int code = 0;
  explicit operator bool() const { return code != 0; }
  std::string text() const;  // Portuguese description of the error
};

enum class LockKind { Read, Write };

// One open file (an open file description). Move-only; closes on destruction.
class File {
 public:
  File() = default;
  ~File();
  File(File&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file for reading and writing (readOnly: reading only).
  static Err open(const std::string& path, File* out, bool readOnly = false);
  // Creates a new file; fails (EEXIST) when the name is taken.
  static Err create(const std::string& path, File* out, unsigned mode = 0666);

  bool isOpen() const { return fd_ >= 0; }
  void close();

  // Whole-range transfers; a short read at the end of the file reports how much was read.
  Err readAt(uint64_t offset, void* buf, size_t len, size_t* got = nullptr) const;
  Err writeAt(uint64_t offset, const void* buf, size_t len) const;
  Err sync() const;
  Err size(uint64_t* out) const;
  Err truncate(uint64_t len) const;
  Err identity(uint64_t* dev, uint64_t* ino) const;

  // Byte-range locks owned by this open file description (they hold between processes, are
  // released when the description closes, and are not merged with other descriptions of the
  // same process). tryLock: EAGAIN/EACCES when another holder conflicts. waitLock blocks.
  Err tryLock(uint64_t offset, uint64_t len, LockKind kind) const;
  Err waitLock(uint64_t offset, uint64_t len, LockKind kind) const;
  Err unlock(uint64_t offset, uint64_t len) const;
  // Maps the first `len` bytes of the file shared (reads and writes go straight to the page
  // cache every process sees). Null when the system refuses. unmap() releases it.
  void* mapShared(size_t len) const;
  static void unmap(void* p, size_t len);
  // True on a local disk file system, where a shared mapping is coherent with every other
  // process's reads and writes (false on network file systems: NFS, SMB/CIFS, FUSE...).
  bool localFileSystem() const;

  // True when another open description holds a lock on the range conflicting with `kind`.
  bool lockedElsewhere(uint64_t offset, uint64_t len, LockKind kind) const;

 private:
  int fd_ = -1;
};

// Test hook: fault injection. Called before every file creation ("create"), write ("write"),
// file sync ("sync"), rename ("rename") and folder sync ("syncdir"); a nonzero errno it returns
// (ENOSPC, EIO...) becomes that call's failure, the call itself not made.
extern int (*g_faultHook)(const char* call);

// True when the error means "another holder has it" (for try-locks).
bool isBusy(const Err& e);

// Folder and name parts of a path ("dir/name" -> "dir", "name"; no slash -> ".").
std::string dirOf(const std::string& path);
std::string baseOf(const std::string& path);

// The path of an existing file whose name matches `path`'s name without regard to case, in
// `path`'s folder (the folder itself is taken as spelled). Returns `path` unchanged when there
// is an exact match or no match at all (the caller then creates it as spelled).
std::string resolveCase(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// Names of the regular files in `dir` (unsorted; empty when it cannot be read).
std::vector<std::string> listRegularFiles(const std::string& dir);
// True when both paths name the same existing file or folder.
bool sameFile(const std::string& a, const std::string& b);

// A name beside `path` for a file made to replace it: unique to this process and this call, so
// that two processes (or a forked child) never write the same temporary file.
std::string tempNameFor(const std::string& path);

Err renameFile(const std::string& from, const std::string& to);
// Renames only when `to` does not exist (EEXIST otherwise).
Err renameNoReplace(const std::string& from, const std::string& to);
Err removeFile(const std::string& path);
Err syncDir(const std::string& dir);
// Syncs that make a newly created file (or a folder entry of one) durable. While a
// deferral is open (beginDeferredCreations) they are left to its end, where one sync of each file
// system the folders named are on makes every creation durable at once: a program starting on
// an empty folder creates a hundred files, and a sync each would cost most of its start.
// Syncs of files that hold data already (saves, journals, packs) are never deferred.
Err syncCreated(const File& f);
Err syncCreationDir(const std::string& dir);
void beginDeferredCreations();
// Ends one deferral; the last one syncs the file systems of the folders named meanwhile.
Err endDeferredCreations();

// Device and inode of the file at `path`.
Err identityOf(const std::string& path, uint64_t* dev, uint64_t* ino);

}  // namespace tx::os
