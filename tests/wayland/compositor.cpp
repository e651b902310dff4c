/*
 * Runs weston in a child process with a throwaway runtime folder, learns XWayland's display from
 * weston's log, and takes pictures of the output through a second client process. The constructor
 * polls the log until the display line appears, weston ends or 60 s pass; a filled xDisplay_ is
 * the sign of success, and otherwise error_ holds the reason. Screenshots need that running
 * weston, since the client finds it through the same folder and socket name. The destructor stops
 * weston before it removes the folder.
 */
#include "compositor.h"

#include <dirent.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace WaylandTest {

namespace {
const char* const kSocket = "oculomata-wayland";

// A file that cannot be opened gives an empty text, so polling a log weston has not created yet
// just finds no marker.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs argv as a client of the compositor whose runtime folder is runtime, in folder dir;
// its exit status.
int runClient(const std::string& runtime, const std::string& dir, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so it does not flush stdio text copied from the parent; 126
    // means the folder could not be entered and 127 that the program could not be run.
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", kSocket, 1);
    if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a PNG file into a snapshot of its size.
bool readPng(const std::string& path, CanvasTest::Snapshot& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  out = CanvasTest::Snapshot(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The rows are packed with three bytes per pixel: with w = 1024, pixel (10, 2) starts at (2
      // * 1024 + 10) * 3 = 6174.
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      out.at(x, y) = {p[0], p[1], p[2]};
    }
  return true;
}
}  // namespace

Compositor::Compositor(int width, int height) {
  char dir[] = "/tmp/oculomata-weston-XXXXXX";
  if (!mkdtemp(dir)) {
    error_ = "no runtime folder";
    return;
  }
  runtimeDir_ = dir;
  chmod(dir, 0700);
  const std::string log = runtimeDir_ + "/weston.log";
  pid_ = fork();
  if (pid_ == 0) {
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    // A session of its own makes weston a group leader whose group id equals pid_, which is what
    // lets the destructor signal the whole group with -pid_.
    setsid();
    if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
    if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    const std::string size = "--width=" + std::to_string(width), size2 = "--height=" + std::to_string(height);
    const std::string socket = std::string("--socket=") + kSocket, logArg = "--log=" + log;
    execlp("weston", "weston", "--backend=headless-backend.so", "--use-gl", "--xwayland", "--debug",
           "--idle-time=0", size.c_str(), size2.c_str(), socket.c_str(), logArg.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    error_ = "fork failed";
    return;
  }
  // weston writes the X display it listens on into its log once XWayland is set up.
  const std::string marker = "xserver listening on display ";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Weston is already reaped here, so its id may be reused; -1 keeps the destructor from
      // signalling it.
      pid_ = -1;
      error_ = "weston ended at start-up: " + readFile(log);
      return;
    }
    const std::string text = readFile(log);
    const size_t at = text.find(marker);
    if (at != std::string::npos) {
      const size_t from = at + marker.size();
      const size_t to = text.find_first_of("\r\n", from);
      // The name counts only once its line end is there, as the log may be read half written: ":1"
      // could be the start of ":12".
      if (to != std::string::npos) {
        xDisplay_ = text.substr(from, to - from);
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error_ = "weston did not start XWayland within 60 s: " + readFile(log);
}

Compositor::~Compositor() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    int status = 0;
    bool ended = false;
    // Up to 500 waits of 10 ms give weston about 5 s to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 500 && !ended; ++i) {
      ended = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (!runtimeDir_.empty()) {
    const std::string command = "rm -rf '" + runtimeDir_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
}

bool Compositor::screenshot(CanvasTest::Snapshot& out, std::string& why) const {
  const std::string dir = runtimeDir_ + "/shots";
  mkdir(dir.c_str(), 0700);
  if (runClient(runtimeDir_, dir, {"weston-screenshooter"}) != 0) {
    why = "weston-screenshooter failed";
    return false;
  }
  std::string file;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).find(".png") != std::string::npos) file = dir + "/" + e->d_name;
    closedir(d);
  }
  if (file.empty()) {
    why = "weston-screenshooter wrote no picture";
    return false;
  }
  const bool read = readPng(file, out);
  // Each picture is removed once read, so that the folder search in the next call finds that
  // call's picture and not an older one.
  unlink(file.c_str());
  if (!read) why = "the picture could not be read: " + file;
  return read;
}

}  // namespace WaylandTest
