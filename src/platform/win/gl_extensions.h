#pragma once
// WGL beyond opengl32's 1.1 set, for the context current on the calling thread: the swap
// interval, and the entry points kept per context (platform/gl_programs.h). Main thread only.
#include "platform_gl.h"

namespace Oculomata {
namespace GLExtensions {

// Asks the current context to wait for n retraces per swap; false where it cannot.
bool setSwapInterval(int n);
// Drops the entry points kept for context (defined with them); call before deleting it.
void forgetContext(HGLRC context);

}  // namespace GLExtensions
}  // namespace Oculomata
