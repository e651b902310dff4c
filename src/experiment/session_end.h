#pragma once
// Ending the session on purpose from anywhere in the program: endSession() closes every open
// data file recording how the session ended, then throws SessionEnd, which the framework's
// entry catches quietly (status 0; no error ending, no message). The canvases close as the
// exception unwinds through them.
#include <string>

namespace Oculomata {

// Thrown by endSession() and Experiment::abort(). Deliberately not a std::exception nor an
// Exception, so that a program's own catch of those lets it pass; a catch (...) that does
// not rethrow stops it.
struct SessionEnd {
  // How the session ended, as the records say it ("escape" ...).
  std::string ending;
};

// Closes every open data file with ending ("escape", "completed", "error" or "signal"; any
// other throws an Exception before anything closes), then throws SessionEnd{ending}. The
// trial under way is not written.
[[noreturn]] void endSession(const std::string& ending = "escape");

}  // namespace Oculomata
