// A program for the tests of the log asked for by OCULOMATA_FRAME_LOG. It opens argv[1]
// canvases one after the other at the display's current mode; the k-th (from 1) makes k + 2
// flips and is closed. With argv[2] "limit", the program may write no file over 100 bytes
// (RLIMIT_FSIZE) from before the last canvas closes, so that log's file cannot be written.
#include <dlfcn.h>
#include <link.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/initialize.h"
#include "canvas/canvas.h"
#include "core/color.h"
#include "core/exception.h"

using namespace Oculomata;

namespace {
// Keeps the loaded GL drivers loaded to the end: ThreadSanitizer ends a program whose driver,
// named in its suppressions, is unloaded when a canvas closes its connection.
void holdDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int canvases = std::atoi(argv[1]);
  const bool limit = argc > 2 && std::strcmp(argv[2], "limit") == 0;
  Oculomata::initialize();
  try {
    for (int k = 1; k <= canvases; ++k) {
      Canvas canvas(Canvas::FULLSCREEN);
      holdDrivers();
      for (int i = 0; i < k + 2; ++i) {
        canvas.clear(Color::gray, Canvas::BACK);
        canvas.flip(1);
      }
      if (limit && k == canvases) {
        std::signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail instead of ending the program
        rlimit size{};
        size.rlim_cur = size.rlim_max = 100;
        if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 3;
      }
    }
  } catch (const Exception& e) {
    std::printf("%s\n", Exception(e).to_s().c_str());
    return 1;
  }
  return 0;
}
