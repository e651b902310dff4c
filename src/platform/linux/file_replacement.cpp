// Whole-file replacement on Linux: an exclusive new file beside the target, synced, then
// rename(2), which replaces the target atomically within its folder, and a sync of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/file_replacement.h"

namespace Oculomata {

namespace {

// Six characters that differ between calls and processes, for temporary names.
std::string uniqueSuffix(unsigned attempt) {
  static std::atomic<unsigned long> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) ^
                         (static_cast<unsigned long long>(getpid()) << 32) ^
                         (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (attempt * 0xBF58476D1CE4E5B9ull);
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int k = 0; k < 6; ++k) {
    s += digits[v % 36];
    v /= 36;
  }
  return s;
}

// The start of a name, at most max bytes, not cut inside a UTF-8 character.
std::string shortPrefix(const std::string& base, std::string::size_type max) {
  if (base.size() <= max) return base;
  std::string::size_type end = max;
  while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) --end;
  return base.substr(0, end);
}

// Creates a new file named after target in its folder, with the permissions a new file gets
// (newMode less the umask) or, when keepMode is given, those. The name keeps at most 32 bytes
// of the target's, so it stays within the folder's name limit whatever the target's length.
// Returns the descriptor or -1 with errno set.
int createBeside(const std::string& target, const mode_t* keepMode, mode_t newMode, std::string& name) {
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    name = folder + "." + shortPrefix(base, 32) + "." + uniqueSuffix(attempt) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode);
    if (fd >= 0) {
      if (keepMode) (void)fchmod(fd, *keepMode & 07777);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  errno = error;
  return -1;
}

// The file that path finally names: each symbolic link is replaced by what it points to
// (relative to the link's folder), also when the last one points to no file yet. False on a
// loop of links or an unreadable link.
bool followLinks(std::string path, std::string& named) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      named = path;
      return true;
    }
    std::string to(st.st_size > 0 ? static_cast<std::string::size_type>(st.st_size) + 1 : 4096, '\0');
    const ssize_t n = readlink(path.c_str(), &to[0], to.size());
    if (n <= 0 || static_cast<std::string::size_type>(n) >= to.size()) return false;
    to.resize(static_cast<std::string::size_type>(n));
    if (to[0] == '/') {
      path = to;
    } else {
      const std::string::size_type slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + to;
    }
  }
  return false;
}

// Makes a rename in the folder of path durable; file systems that cannot sync a folder
// are left as they are.
void syncFolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  ::close(fd);
}

}  // namespace

APIFileReplacement::~APIFileReplacement() { abandon(); }

std::FILE* APIFileReplacement::open(const std::string& path, bool ownerOnly) {
  abandon();
  // A link is followed, so that the file it names gets the new contents and the link stays;
  // a link to no file yet makes that file.
  if (!followLinks(path, target_)) return nullptr;
  struct stat st {};
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && access(target_.c_str(), W_OK) != 0) return nullptr;
  // Devices and pipes are written as they are.
  if (!exists || S_ISREG(st.st_mode)) {
    const int fd = createBeside(target_, exists ? &st.st_mode : nullptr, ownerOnly ? 0600 : 0666, temp_);
    if (fd >= 0) {
      file_ = fdopen(fd, "wb");
      if (!file_) {
        ::close(fd);
        unlink(temp_.c_str());
        temp_.clear();
      }
      return file_;
    }
    // Only a folder that takes no new file, while the file itself may be written, is
    // written in place; any other failure (a full disk...) must not truncate the old file.
    if (!exists || (errno != EACCES && errno != EPERM)) return nullptr;
  }
  file_ = std::fopen(target_.c_str(), "wb");
  return file_;
}

bool APIFileReplacement::commit() {
  if (!file_) return false;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // The contents reach the disk before the name does, so a crash leaves the old file or the
  // whole new one. Devices and pipes written in place may not sync; that is no failure.
  if (ok && fsync(fileno(file_)) != 0 && !temp_.empty()) ok = false;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (temp_.empty()) return ok;
  if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) unlink(temp_.c_str());
  if (ok) syncFolderOf(target_);
  temp_.clear();
  return ok;
}

void APIFileReplacement::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace Oculomata
