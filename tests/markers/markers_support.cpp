/*
 * Gives the marker tests their surroundings and small readers for the files they check. The X
 * server and canvas are made once per suite and shared, while each test gets a temporary working
 * folder that is removed afterwards. PtyPair stands in for a trigger box: socat joins two ptys,
 * and the bytes arriving at the far end are read with their times on the same clock as
 * nowSeconds().
 */
#include "markers_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <fstream>
#include <sstream>

#include "markers/markers.h"
#include "support/gl_drivers.h"

namespace MarkersTest {

std::unique_ptr<OculomataTest::VirtualX> CanvasTest::server;
std::unique_ptr<Oculomata::Canvas> CanvasTest::canvas;

void CanvasTest::SetUpTestSuite() {
  // The server comes first because the canvas opens on its display; the teardown goes the other
  // way round.
  server = std::make_unique<OculomataTest::VirtualX>(640, 480, 24);
  ASSERT_TRUE(server->ok()) << server->error();
  canvas = std::make_unique<Oculomata::Canvas>(640, 480, 32, 60.0, Oculomata::Canvas::FULLSCREEN);
  OculomataTest::holdGlDrivers();
}

void CanvasTest::TearDownTestSuite() {
  canvas.reset();
  server.reset();
}

void CanvasTest::SetUp() {
  // The canvas is null when the suite's set-up stopped at the server.
  ASSERT_TRUE(canvas && canvas->isCreated());
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  previous_ = buf;
  // A writable array, since mkdtemp() replaces the X's in place.
  char name[] = "/tmp/markers-test-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  folder_ = name;
  ASSERT_EQ(chdir(folder_.c_str()), 0);
}

void CanvasTest::TearDown() {
  // Outputs are closed before their folder is removed.
  Oculomata::Markers::close();
  ASSERT_EQ(chdir(previous_.c_str()), 0);
  const std::string command = "rm -rf '" + folder_ + "'";
  ASSERT_EQ(system(command.c_str()), 0);
}

std::vector<std::string> CanvasTest::dataFiles(const std::string& suffix) const {
  std::vector<std::string> found;
  const std::string data = folder_ + "/data";
  DIR* d = opendir(data.c_str());
  // No data folder gives an empty list, not a failure.
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    // The size is compared first, as the subtraction would wrap for a name shorter than the
    // suffix.
    if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(data + "/" + n);
  }
  closedir(d);
  // readdir() promises no order; sorting makes at(0) repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream s(text);
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

// Empty cells are kept: "a\t\tb" gives three cells, and an empty line gives one.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

double nowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

namespace {
bool exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
}  // namespace

PtyPair::PtyPair(const std::string& folder)
    : program_(folder + "/port"), box_(folder + "/box"),
      socat_({"/usr/bin/socat", "pty,raw,echo=0,link=" + program_, "pty,raw,echo=0,link=" + box_}) {
  // Waits up to five seconds for socat to make both links. If they do not appear, the open below
  // fails and ok() is false.
  for (int i = 0; i < 500 && !(exists(program_) && exists(box_)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  fd_ = open(box_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

PtyPair::~PtyPair() {
  if (fd_ >= 0) close(fd_);
}

// May return more than n pairs, since a read takes up to 64 bytes. Bytes from one read share a
// time taken after it, so that time is never earlier than their arrival.
std::vector<std::pair<int, double>> PtyPair::read(size_t n, double limitSeconds) {
  std::vector<std::pair<int, double>> got;
  const double until = nowSeconds() + limitSeconds;
  while (got.size() < n && nowSeconds() < until) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    unsigned char buf[64];
    const ssize_t k = ::read(fd_, buf, sizeof buf);
    const double t = nowSeconds();
    for (ssize_t i = 0; i < k; ++i) got.emplace_back(buf[i], t);
  }
  return got;
}

}  // namespace MarkersTest
