// Reporting GL errors raised while pen, brush and list state is compiled.
#include "GlErrors.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

void ClearGlErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool CheckGlError()
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    // A library has no window of its own to show this in; the caller's stderr is the channel.
    if (error == GL_OUT_OF_MEMORY) std::fprintf(stderr, "vorlig: gl内存不足\n");
    std::fprintf(stderr, "vorlig: %s\n", reinterpret_cast<const char*>(gluErrorString(error)));
    return false;
}
