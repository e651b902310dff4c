// Row files on Windows (see platform/row_file.h), through the C runtime's low-level files.
#include "platform/row_file.h"

#include <windows.h>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace Oculomata {

namespace {
// Takes a C runtime errno value; replace() reports GetLastError() instead, since Win32 calls do
// not set errno.
std::string errorText(int error) { return std::strerror(error); }
}  // namespace

APIRowFile::~APIRowFile() {
  if (fd_ >= 0) _close(fd_);
}

APIRowFile::Creation APIRowFile::create(const std::string& path, std::string& reason) {
  // _O_EXCL with _O_CREAT fails on a file that already exists, so earlier data is never opened.
  // _O_APPEND puts each write at the file's end, wherever a cut has left it.
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    if (errno == EEXIST) return EXISTS;
    reason = errorText(errno);
    return FAILED;
  }
  fd_ = fd;
  size_ = 0;
  return CREATED;
}

bool APIRowFile::append(const char* data, size_t n, std::string& reason) {
  if (fd_ < 0) {
    reason = "the file is closed";
    return false;
  }
  const int written = _write(fd_, data, static_cast<unsigned>(n));
  if (written == static_cast<int>(n)) {
    // Counts only rows written whole, which makes size_ the length to cut back to when a write
    // fails.
    size_ += static_cast<long long>(n);
    return true;
  }
  // The error text is taken before _chsize_s(), which may set errno itself. With size_ 120 and 30
  // of 50 bytes written, the file is cut from 150 back to 120.
  reason = written < 0 ? errorText(errno) : "the row was written only in part";
  if (_chsize_s(fd_, size_) != 0) reason += " (and the partial row could not be removed)";
  return false;
}

bool APIRowFile::empty(std::string& reason) {
  if (fd_ < 0) {
    reason = "the file is closed";
    return false;
  }
  if (_chsize_s(fd_, 0) != 0) {
    reason = errorText(errno);
    return false;
  }
  // Reset only after the cut has succeeded, so that append() rolls back to the right length.
  size_ = 0;
  return true;
}

bool APIRowFile::sync(std::string& reason) {
  if (fd_ < 0) return true;
  if (_commit(fd_) == 0) return true;
  reason = errorText(errno);
  return false;
}

bool APIRowFile::isOnDisk(std::string& reason) const {
  if (fd_ < 0) return true;
  // The C runtime opens files without FILE_SHARE_DELETE, so they are seldom removed while
  // open; one marked for deletion (or with no name left) is gone all the same.
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  FILE_STANDARD_INFO info{};
  // A file that cannot be queried counts as present: only a definite sign of removal answers
  // false.
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info)) return true;
  if (!info.DeletePending && info.NumberOfLinks > 0) return true;
  reason = "it has been removed from the disk";
  return false;
}

// Windows has no fork: a descriptor is always its creator's.
bool APIRowFile::isThisProcess() const { return true; }

bool APIRowFile::close(std::string& reason) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Cleared before the result is known, so even a failing _close() leaves the object closed and
  // the destructor does not try again.
  fd_ = -1;
  if (_close(fd) == 0) return true;
  reason = errorText(errno);
  return false;
}

bool APIRowFile::makePrivateFolder(const std::string& folder, std::string& reason) {
  // A folder in the user's own area is the user's alone through its inherited access list.
  if (_mkdir(folder.c_str()) == 0 || errno == EEXIST) {
    // EEXIST also comes up for a plain file of that name, so the attributes decide.
    const DWORD a = GetFileAttributesA(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return true;
    reason = "it exists and is not a folder";
    return false;
  }
  reason = errorText(errno);
  return false;
}

bool APIRowFile::replace(const std::string& from, const std::string& to, std::string& reason) {
  // Write-through makes the call return only once the move has reached the disk.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  reason = "error " + std::to_string(GetLastError());
  return false;
}

void APIRowFile::remove(const std::string& path) { _unlink(path.c_str()); }

bool APIRowFile::exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void APIRowFile::syncFolder(const std::string&) {}

std::string APIRowFile::currentFolder() {
  char buf[MAX_PATH * 4];
  if (!_getcwd(buf, sizeof buf)) return ".";
  // Trailing separators go, but three characters stay: "D:\lab\" becomes "D:\lab", while the root
  // "D:\" is kept, as "D:" alone means that drive's current folder.
  std::string s = buf;
  while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

std::string hostName() {
  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = sizeof buf;
  if (!GetComputerNameA(buf, &n)) return "unknown";
  return std::string(buf, n);
}

std::string operatingSystem() {
  SYSTEM_INFO info;
  // Reports the machine's own processor even to a 32-bit program on 64-bit Windows.
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? "Windows x86_64" : "Windows";
}

}  // namespace Oculomata
