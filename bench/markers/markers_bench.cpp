// What markers cost and how soon they arrive. Two runs of the same frames (a cleared
// screen and a square, flipped one period each): without markers, then with a marker on
// every flip going to a serial port (a socat pty pair), an LSL outlet (read by the suite's
// receiver) and the events file of an open data file. Reports the process's CPU per frame
// in both and what the markers add (the goal: at most 2 %), with the main thread's share
// (the hook after the swap); and the latency from each marker's onset to its byte at the
// other end of the pty, and to its sample at the receiver, median and p99.
//
//   markers_bench [--display] [markers]      (1000 by default; OCULOMATA_BENCH_FRAMES)
// It speaks LSL: run it through tests/support/netns-run, which it checks.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/flip_hooks.h"
#include "core/color.h"
#include "core/exception.h"
#include "core/rectangle.h"
#include "experiment/data_file.h"
#include "markers/lsl_receiver.h"
#include "markers/markers.h"
#include "support/private_server.h"

using namespace Oculomata;

namespace {
double monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}
double threadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// The process's threads, and the CPU time (ns) one has run (Linux's schedstat).
std::vector<int> threads() {
  std::vector<int> t;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') t.push_back(std::atoi(e->d_name));
    closedir(d);
  }
  std::sort(t.begin(), t.end());
  return t;
}
double threadRunMs(int tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  unsigned long long ns = 0;
  if (std::fscanf(f, "%llu", &ns) != 1) ns = 0;
  std::fclose(f);
  return ns / 1e6;
}
double runMs(const std::vector<int>& tids) {
  double ms = 0;
  for (int t : tids) ms += threadRunMs(t);
  return ms;
}

// The main thread's CPU in the markers' hook: stamped by a hook before it and one after.
double hookStart = 0, hookMs = 0;
void beforeMarkers(Canvas&) { hookStart = threadCpuMs(); }
void afterMarkers(Canvas&) { hookMs += threadCpuMs() - hookStart; }

struct Run {
  double cpuPerFrameMs = 0;
};

Run frames(Canvas& canvas, int n, bool marked, std::vector<double>* onsets) {
  Rectangle square;
  square.set(100, 100).centering(canvas.getHcenter(), canvas.getVcenter());
  const double cpu0 = BenchSupport::processCpuMs();
  for (int i = 0; i < n; ++i) {
    canvas.clear(Color::black, Canvas::BACK);
    canvas.rect(square, (i & 1) ? Color::white : Color::gray);
    if (marked) Markers::onFlip(1 + i % 255, "frame");
    canvas.flip();
    if (onsets) onsets->push_back(static_cast<double>(canvas.lastFlipTime().ticks) / 1e9);
  }
  Run r;
  r.cpuPerFrameMs = (BenchSupport::processCpuMs() - cpu0) / n;
  return r;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string outside = LslTest::outsideLoopbackNamespace();
  if (!outside.empty()) {
    std::fprintf(stderr, "markers_bench: %s; it speaks LSL, so it runs in a namespace of its own only\n", outside.c_str());
    return 2;
  }
  BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  int argi = (argc > 1 && std::string(argv[1]) == "--display") ? 2 : 1;
  const int n = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", argi < argc ? std::atoi(argv[argi]) : 1000, 2);

  char folder[] = "/tmp/markers-bench-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
  const std::string port = std::string(folder) + "/port", boxPath = std::string(folder) + "/box";
  const pid_t socat = fork();
  if (socat == 0) {
    execlp("socat", "socat", ("pty,raw,echo=0,link=" + port).c_str(), ("pty,raw,echo=0,link=" + boxPath).c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  struct stat st;
  for (int i = 0; i < 500 && (stat(port.c_str(), &st) != 0 || stat(boxPath.c_str(), &st) != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int box = open(boxPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int status = 0;
  try {
    if (box < 0) throw Exception("no pty pair (socat)");
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    frames(canvas, 30, false, nullptr);  // warm up
    const Run plain = frames(canvas, n, false, nullptr);

    const std::vector<int> before = threads();
    Markers::openSerial(port, 115200, 0);
    Markers::openLsl("MarkersBench");
    const auto streams = LslTest::resolve("name='MarkersBench'", 1.5);
    if (streams.size() != 1) throw Exception("the receiver did not find the outlet");
    LslTest::Inlet inlet;
    std::string why;
    if (!inlet.open(streams[0], why)) throw Exception("the receiver: " + why);
    DataFile data("markers_bench", {"frame"});
    // The hooks around the markers' own.
    FlipHooks::add(FlipHooks::AFTER_FLIP, beforeMarkers);
    Markers::onFlip(0);
    canvas.flip();
    FlipHooks::add(FlipHooks::AFTER_FLIP, afterMarkers);
    Markers::flush();
    unsigned char skip[8];
    while (read(box, skip, sizeof skip) > 0) {
    }
    LslTest::Sample first;
    inlet.read(first, 2);
    // The markers' own threads: the senders, the outlet's, the events file's.
    std::vector<int> markerThreads;
    for (int t : threads())
      if (!std::binary_search(before.begin(), before.end(), t)) markerThreads.push_back(t);

    std::vector<double> boxArrivals, lslArrivals, onsets;
    std::atomic<bool> reading{true};
    // The readers stand in for the devices and the other program: their CPU is not the markers'.
    double readersCpuMs = 0;
    std::mutex readersLock;
    auto addReaderCpu = [&] {
      std::lock_guard<std::mutex> guard(readersLock);
      readersCpuMs += threadCpuMs();
    };
    std::thread boxReader([&] {
      while (reading || boxArrivals.size() < static_cast<size_t>(n)) {
        pollfd p{box, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
          if (!reading) break;
          continue;
        }
        unsigned char b[256];
        const ssize_t k = read(box, b, sizeof b);
        const double t = monotonic();
        for (ssize_t i = 0; i < k; ++i) boxArrivals.push_back(t);
      }
      addReaderCpu();
    });
    std::thread lslReader([&] {
      LslTest::Sample s;
      while (lslArrivals.size() < static_cast<size_t>(n) && inlet.read(s, 2)) lslArrivals.push_back(monotonic());
      addReaderCpu();
    });
    hookMs = 0;
    const double threads0 = runMs(markerThreads);
    Run marked = frames(canvas, n, true, &onsets);
    const double hookPerFrame = hookMs / n;
    const double threadsPerFrame = (runMs(markerThreads) - threads0) / n;
    Markers::flush();
    reading = false;
    boxReader.join();
    lslReader.join();
    // The readers' CPU comes off.
    marked.cpuPerFrameMs -= readersCpuMs / n;
    data.close();
    Markers::close();

    std::vector<double> boxLatency, lslLatency;
    for (size_t i = 0; i < onsets.size(); ++i) {
      if (i < boxArrivals.size()) boxLatency.push_back((boxArrivals[i] - onsets[i]) * 1e3);
      if (i < lslArrivals.size()) lslLatency.push_back((lslArrivals[i] - onsets[i]) * 1e3);
    }
    std::printf("frames %d, a marker on each (serial pty, LSL outlet, events file)\n", n);
    std::printf("process CPU per frame: plain %.4f ms, with markers %.4f ms (the renderer's threads included: "
                "compare with care)\n", plain.cpuPerFrameMs, marked.cpuPerFrameMs);
    const double added = hookPerFrame + threadsPerFrame;
    std::printf("markers' CPU per frame: %.4f ms (main thread in the hook %.4f ms, their %zu threads %.4f ms), "
                "%.2f %% of the plain frame\n", added, hookPerFrame, markerThreads.size(), threadsPerFrame,
                100 * added / plain.cpuPerFrameMs);
    std::printf("onset to byte at the pty's far end: median %.3f ms, p99 %.3f ms (%zu of %d)\n",
                percentile(boxLatency, 0.5), percentile(boxLatency, 0.99), boxLatency.size(), n);
    std::printf("onset to sample at the LSL receiver: median %.3f ms, p99 %.3f ms (%zu of %d)\n",
                percentile(lslLatency, 0.5), percentile(lslLatency, 0.99), lslLatency.size(), n);
    std::printf("markers dropped %ld, failed %ld\n", Markers::dropped(), Markers::failed());
    if (boxLatency.size() != static_cast<size_t>(n) || lslLatency.size() != static_cast<size_t>(n) || Markers::dropped())
      status = 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.to_s().c_str());
    status = 1;
  }
  if (box >= 0) close(box);
  kill(socat, SIGTERM);
  waitpid(socat, nullptr, 0);
  const std::string rm = std::string("rm -rf '") + folder + "'";
  if (std::system(rm.c_str()) != 0) status = 1;
  return status;
}
