#include "support/gl_drivers.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace OculomataTest {

void holdGlDrivers() {
  // A reference of our own to every loaded driver, never given back.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

}  // namespace OculomataTest
