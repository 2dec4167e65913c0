// Starting GLEW's extension loading for a current GLX context.
#include "GlewLoader.h"

#include <GL/glew.h>

#include <cstdio>

bool StartGlew()
{
    const GLenum status = glewInit();
    if (status == GLEW_OK) return true;
    std::fprintf(stderr, "vorlig: glewInit: %s\n", reinterpret_cast<const char*>(glewGetErrorString(status)));
    return false;
}
