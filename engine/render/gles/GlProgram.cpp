/*
 * Builds GL programs from source text and reports the calling thread's current EGL context.
 * buildProgram compiles both shaders, fixes the attribute locations, links, and returns 0 after
 * logging if a step fails, leaving no GL objects behind. A suitable context must be current.
 */
#include "engine/render/gles/GlProgram.h"

#include <EGL/egl.h>

#include <vector>

#include "engine/base/Log.h"

namespace tw::gles {
namespace {

GLuint compile(GLenum kind, const char* source, const char* what) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // At least one byte is kept, so the text is a terminated string even when the driver gives no
    // log.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
    logError("GL: the %s %s shader does not compile: %s", what, kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
             text.data());
    glDeleteShader(s);
    return 0;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                    int attributeCount, const char* what) {
    // Both are compiled before either is checked, so errors in the two shaders are logged in one
    // go.
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations take effect at link time, so they are bound before it; callers can then use fixed
    // attribute numbers.
    for (int i = 0; i < attributeCount; ++i) glBindAttribLocation(p, static_cast<GLuint>(i), attributes[i]);
    glLinkProgram(p);
    // Linked, the program keeps what it needs of them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return p;
    char text[1024] = {0};
    glGetProgramInfoLog(p, sizeof text, nullptr, text);
    logError("GL: the %s program does not link: %s", what, text);
    glDeleteProgram(p);
    return 0;
}

void* currentContext() {
    EGLContext c = eglGetCurrentContext();
    return c == EGL_NO_CONTEXT ? nullptr : static_cast<void*>(c);
}

}  // namespace tw::gles
