#pragma once
// Runs a Vantorel program as a process of its own, with HOME in a fresh temporary folder
// and standard output kept in a file.
#include <string>
#include <sys/types.h>

namespace VantorelTest {

class ProgramRun {
public:
  // Starts path; DISPLAY is inherited from the test (its private server).
  explicit ProgramRun(const std::string& path);
  // Kills the program if it still runs and removes the temporary folder.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return pid_ > 0; }
  // True while the process has not ended.
  bool running();
  // Waits up to seconds for the end; true when it ended. status() is then its exit status
  // (128 + signal number when a signal ended it).
  bool waitEnd(double seconds);
  int status() const { return status_; }
  // What the program wrote to standard output so far.
  std::string output() const;

private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string home_;
};

}  // namespace VantorelTest
