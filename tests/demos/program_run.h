#pragma once
// Runs a Vantorel program as a process of its own, with HOME in a fresh temporary folder
// and standard output kept in a file.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace VantorelTest {

class ProgramRun {
public:
  // Starts path; DISPLAY is inherited from the test (its private server).
  explicit ProgramRun(const std::string& path);
  // The same, with these variables added to the program's environment.
  ProgramRun(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env);
  // The same, with these arguments after the program's name.
  ProgramRun(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env,
             const std::vector<std::string>& args);
  // Kills the program if it still runs and removes the temporary folder.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return pid_ > 0; }
  // The program's process id (-1 when it did not start).
  pid_t pid() const { return pid_; }
  // True while the process has not ended.
  bool running();
  // Waits up to seconds for the end; true when it ended. status() is then its exit status
  // (128 + signal number when a signal ended it).
  bool waitEnd(double seconds);
  int status() const { return status_; }
  // What the program wrote to standard output so far.
  std::string output() const;
  // The temporary home folder the program runs with (removed by the destructor).
  const std::string& home() const { return home_; }

private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string home_;
};

}  // namespace VantorelTest
