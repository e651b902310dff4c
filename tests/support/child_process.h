#pragma once
// A test's child program: started with every signal at its default disposition and an
// empty signal mask, with pipes on its standard input and output and extra environment.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace OculomataTest {

class ChildProcess {
public:
  // Starts argv[0] with argv, the environment changed by environment (set) and unset.
  ChildProcess(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& environment = {},
               const std::vector<std::string>& unset = {});
  // Kills and reaps a child still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's pid, or -1 when it could not be started.
  pid_t pid() const { return pid_; }
  // The next line of its output without the line end; empty at its end or after the limit.
  std::string line(int limitMs = 60000);
  // Everything left on its output until it ends, or until nothing came for the limit.
  std::string rest(int limitMs = 60000);
  // Writes text to its standard input (nothing happens when it is gone).
  void say(const std::string& text);
  // Waits for its end (a child still running after the limit is killed) and gives the
  // status as waitpid reports it.
  int status(int limitMs = 60000);

private:
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  bool reaped_ = false;
};

// "exit status N" or "signal NAME", for messages.
std::string describeStatus(int status);

}  // namespace OculomataTest
