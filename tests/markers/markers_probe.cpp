// A program that sends markers while a data file is open and then waits to be killed:
// markers_probe <folder> <count>. Prints the events file's path once every row is written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "experiment/data_file.h"
#include "markers/markers.h"

int main(int argc, char** argv) {
  if (argc != 3 || chdir(argv[1]) != 0) return 2;
  Oculomata::DataFile data("killed", {"trial"});
  const int n = std::atoi(argv[2]);
  for (int i = 1; i <= n; ++i) Oculomata::Markers::send(i, "m" + std::to_string(i));
  if (!Oculomata::Markers::flush(10000)) return 3;
  const std::string path = data.path().substr(0, data.path().size() - 4) + "_events.tsv";
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  for (;;) pause();
}
