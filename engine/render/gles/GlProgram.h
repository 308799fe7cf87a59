#pragma once
// Compiling and linking the few GLSL ES 1.0 programs the GL backends use.
#include <GLES2/gl2.h>

#include <string>

namespace tw::gles {

// Attribute names bound to locations 0, 1, ... in order. 0 (logged) when it fails.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                    int attributeCount, const char* what);

// The context the calling thread has current (null: none), as a plain handle.
void* currentContext();

}  // namespace tw::gles
