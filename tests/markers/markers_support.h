#pragma once
// What the marker tests share: a virtual X server with one open canvas for the program, a
// working folder of its own per test, and reading the files a session leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "support/child_process.h"
#include "support/virtual_x.h"

namespace MarkersTest {

class CanvasTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Each test in a fresh working folder; its outputs closed after it.
  void SetUp() override;
  void TearDown() override;

  const std::string& folder() const { return folder_; }
  // The files in folder()/data whose names end with suffix.
  std::vector<std::string> dataFiles(const std::string& suffix) const;

  static std::unique_ptr<OculomataTest::VirtualX> server;
  static std::unique_ptr<Oculomata::Canvas> canvas;

private:
  std::string folder_, previous_;
};

// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);
// Lines split at '\n' (the last, without one, kept).
std::vector<std::string> lines(const std::string& text);
// Cells split at '\t'.
std::vector<std::string> cells(const std::string& line);
// Seconds on the monotonic clock, as the framework's stamps (Clock ticks are nanoseconds).
double nowSeconds();

// A pty pair relayed by socat: the program writes to one end as to a trigger box's port,
// the test reads what the box would receive at the other.
class PtyPair {
public:
  explicit PtyPair(const std::string& folder);
  ~PtyPair();
  bool ok() const { return fd_ >= 0; }
  // The end the program opens.
  const std::string& port() const { return program_; }
  // The bytes that arrive at the box until n came or the time is up, each with the
  // monotonic time it was read.
  std::vector<std::pair<int, double>> read(size_t n, double limitSeconds = 10);

private:
  std::string program_, box_;
  OculomataTest::ChildProcess socat_;
  int fd_ = -1;
};

}  // namespace MarkersTest
