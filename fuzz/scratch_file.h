#pragma once
// The one file a fuzz target writes its inputs to, for entries that read files: named after
// the process, in $TMPDIR (else /tmp), removed when the process exits.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace OculomataFuzz {

// The scratch file's path, ending in suffix (the first call's suffix names it). Never
// freed, so it is still there when the exit handler runs.
inline const std::string& scratchPath(const char* suffix) {
  static const std::string* path = [suffix] {
    const char* dir = std::getenv("TMPDIR");
    auto* p = new std::string(std::string(dir && *dir ? dir : "/tmp") + "/oculomata-fuzz-" +
                              std::to_string(getpid()) + suffix);
    std::atexit([] { std::remove(scratchPath("").c_str()); });
    return p;
  }();
  return *path;
}

// Writes size bytes to the scratch file (replaced) and returns its path; aborts when it cannot.
inline const std::string& writeScratch(const char* suffix, const uint8_t* data, size_t size) {
  const std::string& path = scratchPath(suffix);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  return path;
}

}  // namespace OculomataFuzz
