// The binding of a GL context to a window: the interface both backends (GLX, surfaceless EGL) offer.
#include "GlBinding.h"

#include <cstdlib>
#include <cstring>

bool UsesOffscreenBackend()
{
    static const bool offscreen = [] {
        const char* platform = std::getenv("EGL_PLATFORM");
        return platform && std::strcmp(platform, "surfaceless") == 0;
    }();
    return offscreen;
}

std::unique_ptr<GlBinding> CreateGlBinding()
{
    return UsesOffscreenBackend() ? CreateEglBinding() : CreateGlxBinding();
}
