#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The system calls the parallel port makes, through one table, so that its tests can stand
// in for a port the machine does not have. The table holds open, ioctl and close by default.
namespace Oculomata {

struct PpdevCalls {
  int (*open)(const char* path, int flags);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  int (*close)(int fd);
};

// The table in use (tests replace its entries, and put the defaults back).
PpdevCalls& ppdevCalls();
// The system's own calls.
PpdevCalls systemPpdevCalls();

}  // namespace Oculomata
