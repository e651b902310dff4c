#pragma once
// Writing a file as a whole: the new contents go to a temporary file in the target's
// folder, which takes the target's place in one step once it is complete, so a write that
// fails half way leaves the old file as it was. Used by image saving and the frame log; one
// object per save.
#include <cstdio>
#include <string>

namespace Oculomata {

class APIFileReplacement {
public:
  APIFileReplacement() {}
  // Abandons a replacement that was neither committed nor abandoned.
  ~APIFileReplacement();
  APIFileReplacement(const APIFileReplacement&) = delete;
  APIFileReplacement& operator=(const APIFileReplacement&) = delete;

  // Opens the file to write for path: a new temporary file beside the target (links are
  // followed to the file they name, even one not made yet; an existing file's permissions
  // are kept). Where the target cannot be replaced (it is not a plain file, or its folder
  // refuses new files while the file may be written), the target itself is opened and
  // truncated instead. Null when nothing can be opened, or when the target exists and may
  // not be written. A file made new is readable and writable by its owner only when
  // ownerOnly is set, else as the system makes new files (0666 less the umask); Windows
  // leaves access to the folder's inherited list either way.
  std::FILE* open(const std::string& path, bool ownerOnly = false);
  // Flushes, syncs and closes the file, checking each, puts the temporary file in the
  // target's place and syncs the folder. False on any failure, after which the target is as it was (unless it
  // was written in place) and no temporary file is left.
  bool commit();
  // Closes the file and removes the temporary file; the target stays as it was.
  void abandon();

private:
  std::FILE* file_ = nullptr;
  std::string temp_;    // empty when the target itself is written
  std::string target_;  // the file that the temporary file replaces
};

}  // namespace Oculomata
