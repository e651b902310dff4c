// The cost of DataFile::commit() on a row of 10 columns (set() of every cell included), over
// 10,000 rows: plain (one write to the kernel) and durable (fdatasync on each row). Median
// and 99th percentile in microseconds. The data go to a fresh folder under TMPDIR, or under
// the folder given as the first argument (a real disk gives durable figures that mean
// something; /tmp may be a tmpfs).
//   data_file_bench [FOLDER] [ROWS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "experiment/data_file.h"

using Oculomata::DataFile;

namespace {
struct Figures {
  double median, p99, mean;
};

Figures measure(bool durable, int rows) {
  DataFile f(durable ? "durable" : "plain",
             {"trial", "side", "log_contrast", "response", "correct", "rt_ms", "onset_ms", "a", "b", "c"});
  f.setDurable(durable);
  std::vector<double> us;
  us.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f.set("trial", i)
        .set("side", i % 2 ? "left" : "right")
        .set("log_contrast", -1.2345678901 + i * 1e-4)
        .set("response", "left")
        .set("correct", i % 3 == 0)
        .set("rt_ms", 345.678 + i)
        .set("onset_ms", 1234.5678 * i)
        .set("a", "text, with a comma")
        .set("b", 1.0 / (i + 1))
        .set("c", 1000000L * i);
    f.commit();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  double sum = 0;
  for (double u : us) sum += u;
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100], sum / us.size()};
}
}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/data-file-bench-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return 1;
    folder = buf.data();
  }
  const int rows = argc > 2 ? std::atoi(argv[2]) : 10000;
  if (chdir(folder.c_str()) != 0) return 1;
  std::printf("data files in %s/data, %d rows of 10 columns\n", folder.c_str(), rows);
  for (bool durable : {false, true}) {
    const Figures f = measure(durable, rows);
    std::printf("%-8s commit: median %8.2f us   p99 %8.2f us   mean %8.2f us\n", durable ? "durable" : "plain",
                f.median, f.p99, f.mean);
  }
  return 0;
}
