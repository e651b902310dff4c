// The data files open in the process, for the ending paths that close them: the
// framework's endings, and exit().
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "experiment/data_file_state.h"
#include "platform/ending.h"
#include "platform/signal_endings.h"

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

// Takes a mutex, trying in turns for about a second (a plain mutex: timed locks escape
// ThreadSanitizer); false when it stays held.
template <class Lock>
bool lockBounded(Lock& guard) {
  for (int i = 0; i < 200 && !guard.try_lock(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return guard.owns_lock();
}

// Closes every open file this process opened, recording ending; failures are said on
// standard error when report is set. Files a forked child holds copies of are its parent's.
void closeAll(const char* ending, bool report) noexcept {
  try {
    std::vector<std::shared_ptr<DataFile::State>> files;
    {
      Registry& r = registry();
      std::unique_lock<std::mutex> guard(r.lock, std::defer_lock);
      if (!lockBounded(guard)) return;
      files.swap(r.files);
    }
    for (const auto& f : files) {
      // A commit in progress ends within its one write; a thread stuck longer is not waited for.
      std::unique_lock<std::mutex> guard(f->lock, std::defer_lock);
      if (!lockBounded(guard) || !f->file.isThisProcess()) continue;
      const std::string error = f->finish(ending);
      if (report && !error.empty()) std::fprintf(stderr, "Oculomata: %s\n", error.c_str());
    }
  } catch (...) {
    // The program is ending; what could be written is written.
  }
}

// A program that ends through exit() with files open: they close as the destructor would.
void closeAtExit() { closeAll(std::uncaught_exceptions() > 0 ? "error" : "completed", true); }
}  // namespace

namespace OpenDataFiles {
void add(const std::shared_ptr<DataFile::State>& s) {
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    r.files.push_back(s);
  }
  static const bool registered = std::atexit(closeAtExit) == 0;
  (void)registered;
  // Every ending closes them first, saying how it ended.
  Ending::atEnding(SessionEnding::closeDataFiles, Ending::DATA);
  // A terminating signal closes the files too, with a canvas open or not (again in a child
  // forked since, which starts with the default actions).
  SignalEndings::install();
}

void remove(const DataFile::State* s) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.files.erase(std::remove_if(r.files.begin(), r.files.end(),
                               [s](const std::shared_ptr<DataFile::State>& f) { return f.get() == s; }),
                r.files.end());
}

void list(std::vector<std::shared_ptr<DataFile::State>>& out) {
  out.clear();
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  out.insert(out.end(), r.files.begin(), r.files.end());
}

void closeEvery(const char* ending) { closeAll(ending, true); }
}  // namespace OpenDataFiles

namespace SessionEnding {
void closeDataFiles(const char* ending) noexcept { closeAll(ending, false); }
}  // namespace SessionEnding

}  // namespace Oculomata
