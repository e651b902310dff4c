// Whole-file replacement on Windows: an exclusive new file beside the target, flushed to the
// disk, then MoveFileEx with write-through, which replaces the target in one step.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "platform/file_replacement.h"

namespace Oculomata {

namespace {

// Eight characters that differ between calls and processes, for temporary names.
std::string uniqueSuffix(unsigned attempt) {
  static std::atomic<unsigned long> counter{0};
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // The process id, shifted into the upper half, separates processes running at once; the atomic
  // counter separates calls that read the same counter tick; attempt changes the name again on
  // each retry.
  unsigned long long v = static_cast<unsigned long long>(now.QuadPart) ^
                         (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                         (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (attempt * 0xBF58476D1CE4E5B9ull);
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int k = 0; k < 8; ++k) {
    s += digits[v % 36];
    v /= 36;
  }
  return s;
}

}  // namespace

APIFileReplacement::~APIFileReplacement() { abandon(); }

std::FILE* APIFileReplacement::open(const std::string& path, bool) {
  // Drops a replacement left uncommitted by an earlier open(), while temp_ still names its file.
  abandon();
  target_ = path;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return nullptr;
  }
  // The folder keeps its slash: "data/run.txt" gives "data/", and a bare name gives an empty
  // folder, the current directory. The temporary file must share the target's volume, because
  // MoveFileExA without MOVEFILE_COPY_ALLOWED cannot move across volumes.
  const std::string::size_type slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    temp_ = folder + "~oculomata." + uniqueSuffix(attempt) + ".tmp";
    // _O_EXCL makes a name already taken fail with EEXIST, which leads to another name; any other
    // error ends the loop.
    const int fd = _open(temp_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      file_ = _fdopen(fd, "wb");
      if (!file_) {
        _close(fd);
        DeleteFileA(temp_.c_str());
        temp_.clear();
      }
      return file_;
    }
    if (errno != EEXIST) break;
  }
  // Clearing temp_ keeps a later abandon() from deleting a file this object did not create.
  const int error = errno;
  temp_.clear();
  errno = error;
  return nullptr;
}

bool APIFileReplacement::commit() {
  if (!file_) return false;
  // The order matters: stdio's buffer goes to the system, the system's to the disk, and only then
  // may the file take the target's name.
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  if (ok && _commit(_fileno(file_)) != 0) ok = false;
  // fclose stands first so that it runs even after an earlier failure.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok) {
    ok = MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    // MoveFileExA reports through GetLastError, so errno is set here for callers that read it.
    if (!ok) errno = EACCES;
  }
  if (!ok) DeleteFileA(temp_.c_str());
  temp_.clear();
  return ok;
}

void APIFileReplacement::abandon() {
  // Closed before deletion, since Windows refuses to delete a file the C runtime still holds open.
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) DeleteFileA(temp_.c_str());
  temp_.clear();
}

}  // namespace Oculomata
