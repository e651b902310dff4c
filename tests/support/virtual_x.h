#pragma once
// A private Xvfb for one test process, started with -displayfd (never a fixed display
// number), so tests that grab the keyboard or inject input never meet each other.
#include <string>
#include <sys/types.h>
#include <vector>

namespace OculomataTest {

class VirtualX {
public:
  // Starts Xvfb with one screen of width x height x depth; DISPLAY is set to it.
  explicit VirtualX(int width = 1024, int height = 768, int depth = 24);
  // Stops the server and restores the previous DISPLAY.
  ~VirtualX();
  VirtualX(const VirtualX&) = delete;
  VirtualX& operator=(const VirtualX&) = delete;

  // False when Xvfb could not be started (the reason is in error()).
  bool ok() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  // ":N".
  const std::string& display() const { return display_; }

private:
  pid_t pid_ = -1;
  std::string display_;
  std::string previous_;
  bool hadPrevious_ = false;
  std::string error_;
};

// Starts an X server (argv[0] is the program; "-displayfd N" is added) with its output
// discarded, and waits up to timeoutMs for it to report its display number. Returns the
// server's pid and sets display to ":N", or returns -1 with the reason in error.
pid_t startXServer(const std::vector<std::string>& argv, bool newSession, int timeoutMs,
                   std::string& display, std::string& error);
// Stops a server started by startXServer and reaps it.
void stopXServer(pid_t pid);

// Runs a shell command and returns its exit status (for xdotool, import and the like).
int runCommand(const std::string& command);

}  // namespace OculomataTest
