// The X servers that tests start die with the process that started them, however it
// ends: here a child process starts one and is then killed with SIGKILL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/virtual_x.h"

namespace {
// Whether a process with this pid is still running (a zombie waiting for its reaper
// counts as ended).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Waits up to a generous limit for the process to end; true when it did.
bool endsSoon(pid_t pid) {
  for (int i = 0; i < 400; ++i) {
    if (!running(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct Case {
  const char* name;
  bool newSession;      // as the Xorg dummy server is started
  bool fromThread;      // started from a thread that ends right afterwards
};
}  // namespace

TEST(TestServers, DieWithTheProcessThatStartedThem) {
  const Case cases[] = {
      {"Xvfb", false, false},
      {"in a session of its own", true, false},
      {"from a thread that ended", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      pid_t server = -1;
      auto start = [&] {
        std::string display, error;
        server = OculomataTest::startXServer({"Xvfb", "-screen", "0", "320x240x24", "-nolisten", "tcp"},
                                             c.newSession, 20000, display, error);
      };
      if (c.fromThread)
        std::thread(start).join();
      else
        start();
      if (write(fds[1], &server, sizeof server) != sizeof server) _exit(1);
      for (;;) pause();  // until killed
    }
    close(fds[1]);
    pid_t server = -1;
    const bool got = read(fds[0], &server, sizeof server) == sizeof server;
    close(fds[0]);
    if (got && server > 0 && c.fromThread) {
      // The thread that asked for the server has ended; the server must not end with it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(running(server));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(got && server > 0) << "the child could not start Xvfb";
    EXPECT_TRUE(endsSoon(server)) << "server " << server << " outlived the process that started it";
    if (running(server)) kill(server, SIGKILL);  // do not leave it behind either way
  }
}
