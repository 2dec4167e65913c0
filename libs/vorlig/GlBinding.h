// The binding of a GL context to a window: the interface both backends (GLX, surfaceless EGL) offer.
#pragma once

#include <cstdint>
#include <memory>

#include "vorlig.h"

/// What a thread had current before an export made its own context current.
struct CurrentGl {
    void* display = nullptr;
    uintptr_t draw = 0;
    uintptr_t read = 0;
    void* context = nullptr;
    unsigned api = 0;  // EGL's bound client API; 0 for GLX
};

/// Held while an export runs: what the backend needs around its calls (for GLX, catching the X
/// errors of its connection). Destroyed before the context's lock is released.
class GlCallScope {
public:
    virtual ~GlCallScope() = default;
};

/// One GL context on one window or surface. Not thread-safe: the owning context's lock guards it.
class GlBinding {
public:
    virtual ~GlBinding() = default;

    /// Creates the GL context on the window and reports the size (the screen's for full screen).
    /// False on failure; sets `notAWindow` when the handle names no window.
    virtual bool Bind(Z3dWindow window, bool fullScreen, int& width, int& height, bool& notAWindow) = 0;
    /// Opens the scope of one export's calls; null when the backend needs none.
    virtual std::unique_ptr<GlCallScope> OpenCalls() { return nullptr; }
    /// The calling thread's current state.
    virtual CurrentGl Current() const = 0;
    /// Whether `state` has this binding's context current on its surface.
    virtual bool IsOwn(const CurrentGl& state) const = 0;
    /// Makes this context current on the calling thread.
    virtual bool MakeCurrent() = 0;
    /// Makes `state` current again (a null context releases the thread's context).
    virtual bool Restore(const CurrentGl& state) = 0;
    /// Shows the back buffer.
    virtual bool SwapBuffers() = 0;
    /// Starts the extension loader of this backend; called once per process with the context current.
    virtual bool StartLoader() = 0;
    /// Releases the thread's context, then deletes the GL context and the window hold. Calls
    /// that fail on a window the caller destroyed are caught; nothing ends the caller.
    virtual void Release() = 0;
};

/// The backend of this process: surfaceless EGL when EGL_PLATFORM is "surfaceless", else GLX.
std::unique_ptr<GlBinding> CreateGlBinding();
/// Whether this process draws off screen (read once).
bool UsesOffscreenBackend();

std::unique_ptr<GlBinding> CreateGlxBinding();
std::unique_ptr<GlBinding> CreateEglBinding();
