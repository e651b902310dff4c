// The swap interval through WGL_EXT_swap_control.
#include "gl_extensions.h"

namespace Oculomata {
namespace GLExtensions {

bool setSwapInterval(int n) {
  using SwapIntervalProc = BOOL(WINAPI*)(int);
  auto swapInterval =
      reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void (*)()>(wglGetProcAddress("wglSwapIntervalEXT")));
  return swapInterval && swapInterval(n);
}

}  // namespace GLExtensions
}  // namespace Oculomata
