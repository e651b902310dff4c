// The data files open in the process, for the ending paths that close them.
#include <algorithm>
#include <chrono>
#include <thread>

#include "experiment/data_file_state.h"

namespace Oculomata {

namespace {
// The one list of open files; any thread, under its own lock.
struct Registry {
  std::mutex lock;
  std::vector<std::shared_ptr<DataFile::State>> files;
};
Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: endings may run during exit
  return *r;
}
}  // namespace

namespace OpenDataFiles {
void add(const std::shared_ptr<DataFile::State>& s) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.files.push_back(s);
}

void remove(const DataFile::State* s) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.files.erase(std::remove_if(r.files.begin(), r.files.end(),
                               [s](const std::shared_ptr<DataFile::State>& f) { return f.get() == s; }),
                r.files.end());
}
}  // namespace OpenDataFiles

namespace SessionEnding {
void closeDataFiles(const char* ending) noexcept {
  try {
    std::vector<std::shared_ptr<DataFile::State>> files;
    {
      Registry& r = registry();
      std::unique_lock<std::mutex> guard(r.lock, std::try_to_lock);
      for (int i = 0; i < 200 && !guard.owns_lock(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        guard.try_lock();
      }
      if (!guard.owns_lock()) return;
      files.swap(r.files);
    }
    for (const auto& f : files) {
      // A commit in progress ends within its one write; a thread stuck longer is not waited for.
      std::unique_lock<std::mutex> guard(f->lock, std::try_to_lock);
      for (int i = 0; i < 200 && !guard.owns_lock(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        guard.try_lock();
      }
      if (guard.owns_lock()) f->finish(ending);
    }
  } catch (...) {
    // The program is ending; what could be written is written.
  }
}
}  // namespace SessionEnding

}  // namespace Oculomata
