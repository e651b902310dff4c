// Row files on Linux (see platform/row_file.h).
#include "platform/row_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace Oculomata {

namespace {
// Appends rows to a file that create makes new, and cuts the file back to its last whole row when
// a write fails. create sets the descriptor, the size and the owning process that later calls rely
// on; append and empty change size_ only once the file itself has changed. After close, append and
// empty refuse, while sync and close count as done. Failures give false, or FAILED, with the
// system's text in reason. The folder and path helpers use only their arguments and need no open
// file.
std::string errorText(int error) { return std::strerror(error); }

// A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action kills the process; ignored,
// the write fails with EFBIG instead and the program hears of it. A handler or an ignore the
// program set itself is left alone. Once per process, on the thread that opens a file.
void failWritesPastSizeLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    // With SA_SIGINFO set, the handler sits in sa_sigaction, so the flag is tested before
    // sa_handler is trusted.
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
    signal(SIGXFSZ, SIG_IGN);
  });
}
}  // namespace

APIRowFile::~APIRowFile() {
  if (fd_ >= 0) ::close(fd_);
}

APIRowFile::Creation APIRowFile::create(const std::string& path, std::string& reason) {
  failWritesPastSizeLimit();
  // O_EXCL keeps an existing file from being overwritten. O_APPEND puts each write at the current
  // end, so after a truncation the next row starts at the cut and leaves no hole.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return EXISTS;
    reason = errorText(errno);
    return FAILED;
  }
  fd_ = fd;
  size_ = 0;
  owner_ = getpid();
  return CREATED;
}

bool APIRowFile::append(const char* data, size_t n, std::string& reason) {
  if (fd_ < 0) {
    reason = "the file is closed";
    return false;
  }
  ssize_t written;
  do {
    written = ::write(fd_, data, n);
  } while (written < 0 && errno == EINTR);
  // size_ moves only on a full write, so it marks the end of the last whole row: with size_ 100
  // and 25 of 40 bytes written, the file is cut from 125 back to 100.
  if (written == static_cast<ssize_t>(n)) {
    size_ += static_cast<long long>(n);
    return true;
  }
  if (written < 0) {
    reason = errorText(errno);
  } else {
    // A short write: the disk or the size limit ran out part way. Asking again gives the cause.
    const ssize_t again = ::write(fd_, data + written, n - static_cast<size_t>(written));
    reason = again < 0 ? errorText(errno) : "the row was written only in part";
  }
  // No partial row stays behind.
  if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) reason += " (and the partial row could not be removed)";
  return false;
}

bool APIRowFile::empty(std::string& reason) {
  if (fd_ < 0) {
    reason = "the file is closed";
    return false;
  }
  if (ftruncate(fd_, 0) != 0) {
    reason = errorText(errno);
    return false;
  }
  size_ = 0;
  return true;
}

bool APIRowFile::sync(std::string& reason) {
  if (fd_ < 0) return true;
  if (fdatasync(fd_) == 0) return true;
  reason = errorText(errno);
  return false;
}

bool APIRowFile::isOnDisk(std::string& reason) const {
  struct stat st {};
  // A link count of 0 means the name was deleted while the file stayed open. A closed file or a
  // failed fstat counts as present.
  if (fd_ < 0 || fstat(fd_, &st) != 0 || st.st_nlink > 0) return true;
  reason = "it has been removed from the disk";
  return false;
}

bool APIRowFile::isThisProcess() const { return owner_ == getpid(); }

bool APIRowFile::close(std::string& reason) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Forgotten before closing: Linux frees the number even when close reports an error, and a
  // second close could hit another thread's file.
  fd_ = -1;
  if (::close(fd) == 0) return true;
  reason = errorText(errno);
  return false;
}

bool APIRowFile::makePrivateFolder(const std::string& folder, std::string& reason) {
  // EEXIST is also what a plain file of that name gives, hence the stat, which follows a link to a
  // folder.
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    reason = "it exists and is not a folder";
    return false;
  }
  reason = errorText(errno);
  return false;
}

bool APIRowFile::replace(const std::string& from, const std::string& to, std::string& reason) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  reason = errorText(errno);
  return false;
}

void APIRowFile::remove(const std::string& path) { unlink(path.c_str()); }

bool APIRowFile::exists(const std::string& path) {
  // lstat does not follow links, so a dangling link counts as existing, as it does for O_EXCL in
  // create.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

void APIRowFile::syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Makes new and renamed entries in the folder durable, which syncing the file alone does not
  // promise.
  fsync(fd);
  ::close(fd);
}

std::string APIRowFile::currentFolder() {
  std::string buf(4096, '\0');
  // A path that does not fit the buffer with its terminator fails too, and gives ".".
  if (!getcwd(&buf[0], buf.size())) return ".";
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

std::string hostName() {
  struct utsname u {};
  if (uname(&u) != 0) return "unknown";
  return u.nodename;
}

std::string operatingSystem() {
  struct utsname u {};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

}  // namespace Oculomata
