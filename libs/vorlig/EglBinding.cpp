// The headless backend: a GL context on a pbuffer of Mesa's surfaceless EGL platform.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "GlBinding.h"

namespace {

// One display for the process: EGL displays are shared, and terminating one per context would
// pull it from under the others.
EGLDisplay SurfacelessDisplay()
{
    // The static initialiser runs once per process. A failure is cached as well: once it yields
    // EGL_NO_DISPLAY, every later Bind fails without trying again, and the display is never
    // terminated.
    static const EGLDisplay display = [] {
        // A query on EGL_NO_DISPLAY returns the client extensions. Null means the EGL library
        // offers none, which is treated like the platform being absent.
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

EGLConfig ChooseConfig(EGLDisplay display)
{
    // First choice is a pbuffer-capable desktop GL config with 8-bit RGBA and a 24-bit depth
    // buffer. The fallback drops every size requirement.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                             EGL_DEPTH_SIZE, 24, EGL_NONE};
    const EGLint anyGl[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed while matching nothing, so count must also be checked before
    // config is trusted.
    if (eglChooseConfig(display, wanted, &config, 1, &count) && count == 1) return config;
    if (eglChooseConfig(display, anyGl, &config, 1, &count) && count == 1) return config;
    return nullptr;
}

class EglBinding final : public GlBinding {
public:
    ~EglBinding() override { Release(); }

    bool Bind(Z3dWindow window, bool, int& width, int& height, bool& notAWindow) override
    {
        // Here the window handle is taken as a pointer to an off-screen size record. A null
        // pointer or a non-positive width or height is reported as not a window.
        const auto* offscreen = reinterpret_cast<const Z3dOffscreen*>(window);
        if (!offscreen || offscreen->width <= 0 || offscreen->height <= 0) {
            notAWindow = true;
            return false;
        }
        width = offscreen->width;  // the surface is the whole "screen" here
        height = offscreen->height;
        m_display = SurfacelessDisplay();
        if (m_display == EGL_NO_DISPLAY) return false;
        EGLConfig config = ChooseConfig(m_display);
        if (!config) return false;
        // The pbuffer gets exactly the requested size.
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        m_surface = eglCreatePbufferSurface(m_display, config, size);
        if (m_surface == EGL_NO_SURFACE) return false;
        // eglCreateContext creates a context for whatever API is bound on this thread. Desktop GL
        // is bound just for the call, and the caller's API is put back whether or not creation
        // succeeds.
        const EGLenum api = eglQueryAPI();
        eglBindAPI(EGL_OPENGL_API);
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
        eglBindAPI(api);
        // If context creation fails, the surface stays allocated until Release destroys it, which
        // the destructor also does.
        return m_context != EGL_NO_CONTEXT;
    }

    CurrentGl Current() const override
    {
        // The thread's previously bound API is recorded before desktop GL is bound, so Restore can
        // give it back.
        CurrentGl state;
        state.api = eglQueryAPI();
        eglBindAPI(EGL_OPENGL_API);  // the desktop GL context is the one an export displaces
        state.display = eglGetCurrentDisplay();
        state.draw = reinterpret_cast<uintptr_t>(eglGetCurrentSurface(EGL_DRAW));
        state.read = reinterpret_cast<uintptr_t>(eglGetCurrentSurface(EGL_READ));
        state.context = eglGetCurrentContext();
        return state;
    }

    // A match needs a live context and this binding's surface as both draw and read surface. A
    // thread that has the same context current on another surface does not count as own.
    bool IsOwn(const CurrentGl& state) const override
    {
        const auto surface = reinterpret_cast<uintptr_t>(m_surface);
        return m_context != EGL_NO_CONTEXT && state.context == m_context && state.draw == surface &&
               state.read == surface;
    }

    bool MakeCurrent() override
    {
        eglBindAPI(EGL_OPENGL_API);
        return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
    }

    // Nothing is switched when the thread already has the saved state current. A saved null
    // context releases whatever is current on the current display, if any. Only a failing
    // eglMakeCurrent makes this return false.
    bool Restore(const CurrentGl& state) override
    {
        eglBindAPI(EGL_OPENGL_API);
        bool ok = true;
        const bool same = eglGetCurrentContext() == state.context &&
                          reinterpret_cast<uintptr_t>(eglGetCurrentSurface(EGL_DRAW)) == state.draw &&
                          reinterpret_cast<uintptr_t>(eglGetCurrentSurface(EGL_READ)) == state.read;
        if (!same) {
            if (state.context == EGL_NO_CONTEXT) {
                EGLDisplay display = eglGetCurrentDisplay();
                if (display != EGL_NO_DISPLAY)
                    ok = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
            } else {
                ok = eglMakeCurrent(state.display, reinterpret_cast<EGLSurface>(state.draw),
                                    reinterpret_cast<EGLSurface>(state.read), state.context) == EGL_TRUE;
            }
        }
        // The saved API is rebound only when one was recorded; 0 leaves desktop GL bound.
        if (state.api != 0) eglBindAPI(state.api);
        return ok;
    }

    // The surface is a pbuffer, on which EGL treats the swap as a no-op that still succeeds.
    bool SwapBuffers() override { return eglSwapBuffers(m_display, m_surface) == EGL_TRUE; }

    // GL 1.x entry points come straight from libGL, so there is nothing to load; GLEW's loader
    // would look for a GLX display and fail here although GL works.
    bool StartLoader() override { return true; }

    // Each handle is reset after it is destroyed, so a second Release, such as the one in the
    // destructor, does nothing. The shared display is never terminated here.
    void Release() override
    {
        if (m_context != EGL_NO_CONTEXT) {
            eglBindAPI(EGL_OPENGL_API);
            // The context is unbound first only when it is current on this thread, so a context
            // current on another thread is not released from here.
            if (eglGetCurrentContext() == m_context)
                eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
            m_context = EGL_NO_CONTEXT;
        }
        if (m_surface != EGL_NO_SURFACE) {
            eglDestroySurface(m_display, m_surface);
            m_surface = EGL_NO_SURFACE;
        }
    }

private:
    // Every handle starts empty, so Release on a binding whose Bind never ran or failed early
    // destroys nothing.
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};

}  // namespace

// The binding comes back unbound, and Bind must succeed before any other member is used.
std::unique_ptr<GlBinding> CreateEglBinding()
{
    return std::make_unique<EglBinding>();
}
