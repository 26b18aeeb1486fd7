// Every operating-system call of the data store: files, folders, names and byte-range locks.
#include "os_file.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace tx::os {

int (*g_faultHook)(const char* call) = nullptr;

namespace {
int injected(const char* call) { return g_faultHook ? g_faultHook(call) : 0; }
}  // namespace

std::string Err::text() const {
  switch (code) {
    case 0: return "sem erro";
    case ENOENT: return "arquivo não encontrado";
    case EACCES:
    case EPERM: return "acesso negado";
    case ENOSPC: return "disco cheio";
    case EROFS: return "disco protegido contra gravação";
    case EEXIST: return "o arquivo já existe";
    case EAGAIN: return "em uso por outro terminal";
    case EIO: return "erro de leitura ou gravação no disco";
    case EDQUOT: return "cota de disco esgotada";
    default: return std::string("erro do sistema: ") + std::strerror(code);
  }
}

bool isBusy(const Err& e) { return e.code == EAGAIN || e.code == EACCES; }

File::~File() { close(); }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Err File::open(const std::string& path, File* out, bool readOnly) {
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return {errno};
  out->close();
  out->fd_ = fd;
  return {};
}

Err File::create(const std::string& path, File* out, unsigned mode) {
  if (int e = injected("create")) return {e};
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return {errno};
  // The process's umask may have widened nothing but could have narrowed: a private file is
  // made private whatever the umask.
  if ((mode & 077) == 0 && ::fchmod(fd, mode) != 0) {
    int saved = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return {saved};
  }
  out->close();
  out->fd_ = fd;
  return {};
}

Err File::readAt(uint64_t offset, void* buf, size_t len, size_t* got) const {
  size_t done = 0;
  char* p = static_cast<char*>(buf);
  while (done < len) {
    ssize_t r = ::pread(fd_, p + done, len - done, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (got) *got = done;
      return {errno};
    }
    if (r == 0) break;
    done += size_t(r);
  }
  if (got) *got = done;
  if (done < len && !got) return {EIO};
  return {};
}

Err File::writeAt(uint64_t offset, const void* buf, size_t len) const {
  if (int e = injected("write")) return {e};
  size_t done = 0;
  const char* p = static_cast<const char*>(buf);
  while (done < len) {
    ssize_t r = ::pwrite(fd_, p + done, len - done, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return {errno};
    }
    done += size_t(r);
  }
  return {};
}

Err File::sync() const {
  if (int e = injected("sync")) return {e};
  return ::fsync(fd_) == 0 ? Err{} : Err{errno};
}

Err File::size(uint64_t* out) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return {errno};
  *out = uint64_t(st.st_size);
  return {};
}

Err File::truncate(uint64_t len) const { return ::ftruncate(fd_, off_t(len)) == 0 ? Err{} : Err{errno}; }

Err File::identity(uint64_t* dev, uint64_t* ino) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return {errno};
  *dev = uint64_t(st.st_dev);
  *ino = uint64_t(st.st_ino);
  return {};
}

namespace {
struct flock makeLock(short type, uint64_t offset, uint64_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(offset);
  fl.l_len = off_t(len);
  fl.l_pid = 0;  // required for open-file-description locks
  return fl;
}
}  // namespace

Err File::tryLock(uint64_t offset, uint64_t len, LockKind kind) const {
  struct flock fl = makeLock(kind == LockKind::Write ? F_WRLCK : F_RDLCK, offset, len);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return {};
  return {errno};
}

Err File::waitLock(uint64_t offset, uint64_t len, LockKind kind) const {
  struct flock fl = makeLock(kind == LockKind::Write ? F_WRLCK : F_RDLCK, offset, len);
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLKW, &fl) == 0) return {};
    if (errno != EINTR) return {errno};
  }
}

Err File::unlock(uint64_t offset, uint64_t len) const {
  struct flock fl = makeLock(F_UNLCK, offset, len);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return {};
  return {errno};
}

void* File::mapShared(size_t len) const {
  void* p = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void File::unmap(void* p, size_t len) {
  if (p) ::munmap(p, len);
}

bool File::localFileSystem() const {
  struct statfs sf;
  if (::fstatfs(fd_, &sf) != 0) return false;
  switch ((unsigned long)sf.f_type) {
    case 0xEF53:      // ext2/3/4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x794C7630:  // overlayfs
      return true;
    default:
      return false;
  }
}

bool File::lockedElsewhere(uint64_t offset, uint64_t len, LockKind kind) const {
  struct flock fl = makeLock(kind == LockKind::Write ? F_WRLCK : F_RDLCK, offset, len);
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

std::string dirOf(const std::string& path) {
  auto p = path.rfind('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return path.substr(0, p);
}

std::string baseOf(const std::string& path) {
  auto p = path.rfind('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> listRegularFiles(const std::string& dirIn) {
  std::vector<std::string> out;
  std::string dir = dirIn.empty() ? "." : dirIn;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    std::string full = dir + (dir.back() == '/' ? "" : "/") + name;
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(name);
  }
  ::closedir(d);
  return out;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string resolveCase(const std::string& path) {
  if (exists(path)) return path;
  std::string dir = dirOf(path), name = baseOf(path);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return path;
  std::string found;
  while (struct dirent* e = ::readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  if (found.empty()) return path;
  auto p = path.rfind('/');
  return p == std::string::npos ? found : path.substr(0, p + 1) + found;
}

std::string tempNameFor(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  return path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp";
}

Err renameFile(const std::string& from, const std::string& to) {
  if (int e = injected("rename")) return {e};
  return ::rename(from.c_str(), to.c_str()) == 0 ? Err{} : Err{errno};
}

Err renameNoReplace(const std::string& from, const std::string& to) {
  if (int e = injected("rename")) return {e};
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return {errno};
  // file systems without the flag: a hard link fails when the name is taken
  if (::link(from.c_str(), to.c_str()) != 0) return {errno};
  ::unlink(from.c_str());
  return {};
}

Err removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? Err{} : Err{errno}; }

Err syncDir(const std::string& dir) {
  if (int e = injected("syncdir")) return {e};
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errno};
  int r = ::fsync(fd);
  int e = errno;
  ::close(fd);
  // Some network file systems refuse fsync on a folder; the rename itself is then all we have.
  if (r != 0 && e != EINVAL && e != EBADF) return {e};
  return {};
}

namespace {
std::mutex g_deferMutex;
int g_deferDepth = 0;
std::set<std::string> g_deferredDirs;

// True (with `dir` remembered) when a deferral is open.
bool deferred(const std::string* dir) {
  std::lock_guard<std::mutex> lock(g_deferMutex);
  if (g_deferDepth == 0) return false;
  if (dir) g_deferredDirs.insert(*dir);
  return true;
}
}  // namespace

Err syncCreated(const File& f) {
  if (deferred(nullptr)) return {};
  return f.sync();
}

Err syncCreationDir(const std::string& dir) {
  if (deferred(&dir)) return {};
  return syncDir(dir);
}

void beginDeferredCreations() {
  std::lock_guard<std::mutex> lock(g_deferMutex);
  ++g_deferDepth;
}

Err endDeferredCreations() {
  std::set<std::string> dirs;
  {
    std::lock_guard<std::mutex> lock(g_deferMutex);
    if (g_deferDepth == 0 || --g_deferDepth > 0) return {};
    dirs.swap(g_deferredDirs);
  }
  Err first;
  std::set<uint64_t> done;  // devices synced
  for (const auto& dir : dirs) {
    uint64_t dev = 0, ino = 0;
    if (identityOf(dir, &dev, &ino)) continue;  // a folder gone meanwhile has nothing left to sync
    if (!done.insert(dev).second) continue;
    if (int e = injected("syncfs")) {
      if (!first) first = {e};
      continue;
    }
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (!first) first = {errno};
      continue;
    }
    int r = ::syncfs(fd);
    int e = errno;
    ::close(fd);
    if (r != 0 && !first) first = {e};
  }
  return first;
}

Err identityOf(const std::string& path, uint64_t* dev, uint64_t* ino) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {errno};
  *dev = uint64_t(st.st_dev);
  *ino = uint64_t(st.st_ino);
  return {};
}

}  // namespace tx::os
