#pragma once
// OpenGL for shared sources on Windows: opengl32 exports OpenGL 1.1 only; later entry
// points are fetched by the platform layer.
#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
