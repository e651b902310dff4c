#pragma once
// OpenGL for shared sources: the legacy fixed-function API and, on Mesa, the
// framebuffer-object entry points exported by libGL.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
