// Whole-file replacement on Linux: an exclusive new file beside the target, then rename(2),
// which replaces the target atomically within its folder.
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

// Creates a new file named after target in its folder, with the permissions a new file gets
// (0666 less the umask) or, when keepMode is given, those. Returns the descriptor or -1.
int createBeside(const std::string& target, const mode_t* keepMode, std::string& name) {
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    name = folder + "." + base + "." + uniqueSuffix(attempt) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (keepMode) (void)fchmod(fd, *keepMode & 07777);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

}  // namespace

APIFileReplacement::~APIFileReplacement() { abandon(); }

std::FILE* APIFileReplacement::open(const std::string& path) {
  abandon();
  target_ = path;
  // A link is followed, so that the file it names gets the new contents and the link stays.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && access(target_.c_str(), W_OK) != 0) return nullptr;
  // Devices and pipes are written as they are.
  if (!exists || S_ISREG(st.st_mode)) {
    const int fd = createBeside(target_, exists ? &st.st_mode : nullptr, temp_);
    if (fd >= 0) {
      file_ = fdopen(fd, "wb");
      if (!file_) {
        ::close(fd);
        unlink(temp_.c_str());
        temp_.clear();
      }
      return file_;
    }
    // A full disk must not lead to truncating the old file; a folder that takes no new
    // file (while the file itself may be written) falls back to writing in place.
    if (errno == ENOSPC || errno == EDQUOT) return nullptr;
  }
  file_ = std::fopen(target_.c_str(), "wb");
  return file_;
}

bool APIFileReplacement::commit() {
  if (!file_) return false;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (temp_.empty()) return ok;
  if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) unlink(temp_.c_str());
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
