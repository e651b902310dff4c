#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// A file written by whole rows: each append reaches the kernel in one system call with no
// buffer of its own, so a killed program loses no row it appended, and a failed append
// leaves the file as it was before it. Also the few folder operations data files need.
// One object per file; the caller serialises calls on it.
#include <cstddef>
#include <string>

namespace Oculomata {

class APIRowFile {
public:
  // What create() came to: the file was made, one of that name was there, or it failed.
  enum Creation { CREATED, EXISTS, FAILED };

  APIRowFile() {}
  // Closes the file if it is still open (without syncing).
  ~APIRowFile();
  APIRowFile(const APIRowFile&) = delete;
  APIRowFile& operator=(const APIRowFile&) = delete;

  // Creates path as a new file, readable and writable by its owner only; EXISTS when a file
  // of that name is there already (it is left alone), FAILED with the system's reason.
  Creation create(const std::string& path, std::string& reason);
  // Appends n bytes with one write. False with the reason when not all of them were
  // written; the file is then cut back to its length before the call.
  bool append(const char* data, size_t n, std::string& reason);
  // Cuts the file back to nothing, for contents written again from the start (a header
  // widened before any row); false with the reason.
  bool empty(std::string& reason);
  // Makes the contents durable (fdatasync); false with the reason.
  bool sync(std::string& reason);
  // Closes the file; false with the reason.
  bool close(std::string& reason);
  // Whether a file is open.
  bool isOpen() const { return fd_ >= 0; }
  // Whether the open file still has a name on the disk. False with the reason once every
  // name it had is gone (the file or its folder was deleted): what is written after that
  // reaches no file anyone can read. True when the file is closed or the system cannot tell.
  bool isOnDisk(std::string& reason) const;
  // Whether this process created the file (false in a child forked since, which holds a
  // copy of its parent's descriptor).
  bool isThisProcess() const;

  // Makes folder, owner-only, when it is missing; false with the reason when it can be
  // neither found nor made.
  static bool makePrivateFolder(const std::string& folder, std::string& reason);
  // Puts from in to's place in one step (replacing it); false with the reason.
  static bool replace(const std::string& from, const std::string& to, std::string& reason);
  // Removes a file; nothing when it is not there.
  static void remove(const std::string& path);
  // Whether a file or folder of that name exists.
  static bool exists(const std::string& path);
  // Makes the folder's list of names durable (the files created in it); best effort.
  static void syncFolder(const std::string& folder);
  // The working folder, absolute, without a trailing separator.
  static std::string currentFolder();

private:
  int fd_ = -1;
  long long size_ = 0;  // bytes written so far
  long long owner_ = 0;  // the process that created the file
};

// The machine's name and its operating system (name, release, architecture).
std::string hostName();
std::string operatingSystem();

}  // namespace Oculomata
