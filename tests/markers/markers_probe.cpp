// A program that sends markers while a data file is open, and then ends as asked:
//   markers_probe <folder> <count> wait   prints the events file's path once every row is
//                                          written, then waits to be killed
//   markers_probe <folder> <count> term   each row synced (slow), SIGTERM at once
//   markers_probe <folder> <count> exit   returns from main at once
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "experiment/data_file.h"
#include "markers/markers.h"

int main(int argc, char** argv) {
  if (argc != 4 || chdir(argv[1]) != 0) return 2;
  const std::string mode = argv[3];
  static Oculomata::DataFile data("probe", {"trial"});
  const std::string path = data.path().substr(0, data.path().size() - 4) + "_events.tsv";
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  if (mode == "term") data.setDurable(true);
  const int n = std::atoi(argv[2]);
  for (int i = 1; i <= n; ++i) Oculomata::Markers::send(i, "m" + std::to_string(i));
  if (mode == "term") raise(SIGTERM);
  if (mode == "exit") return 0;
  if (!Oculomata::Markers::flush(10000)) return 3;
  std::printf("written\n");
  std::fflush(stdout);
  for (;;) pause();
}
