// The GLX backend: a GL context on an X11 window of the display named by DISPLAY.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "GlBinding.h"
#include "GlewLoader.h"
#include "XErrorTrap.h"

namespace {

struct WindowFacts {
    xcb_visualid_t visual = 0;
    xcb_window_t root = 0;
    int width = 0;
    int height = 0;
};

// Asks through a private xcb connection, so a bad handle comes back as a reply error instead of
// reaching the process-wide Xlib error handler (which by default ends the program).
bool QueryWindow(Z3dWindow window, WindowFacts& facts)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool ok = false;
    if (!xcb_connection_has_error(connection)) {
        const auto id = static_cast<xcb_window_t>(window);
        xcb_get_window_attributes_reply_t* attrs =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        if (attrs && geometry) {
            facts = WindowFacts{attrs->visual, geometry->root, geometry->width, geometry->height};
            ok = true;
        }
        std::free(attrs);
        std::free(geometry);
    }
    xcb_disconnect(connection);
    return ok;
}

int ScreenOfRoot(Display* display, xcb_window_t root)
{
    for (int i = 0; i < ScreenCount(display); ++i) {
        if (RootWindow(display, i) == root) return i;
    }
    return DefaultScreen(display);
}

GLXFBConfig MatchVisual(Display* display, GLXFBConfig* configs, int count, xcb_visualid_t visual)
{
    for (int i = 0; i < count; ++i) {
        int id = 0;
        int drawable = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id);
        glXGetFBConfigAttrib(display, configs[i], GLX_DRAWABLE_TYPE, &drawable);
        if (static_cast<xcb_visualid_t>(id) == visual && (drawable & GLX_WINDOW_BIT) != 0) return configs[i];
    }
    return nullptr;
}

// A window's visual is fixed when it is made: take the best double-buffered RGBA config of that
// visual, else any window config of it.
GLXFBConfig ChooseConfig(Display* display, int screen, xcb_visualid_t visual)
{
    const int wanted[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                          GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                          GLX_DEPTH_SIZE, 24, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
    GLXFBConfig chosen = configs ? MatchVisual(display, configs, count, visual) : nullptr;
    if (configs) XFree(configs);
    if (chosen) return chosen;
    configs = glXGetFBConfigs(display, screen, &count);
    chosen = configs ? MatchVisual(display, configs, count, visual) : nullptr;
    if (configs) XFree(configs);
    return chosen;
}

// Every X error of the binding's own connection during an export is caught, whichever call of
// the export (GLX, GL through the driver, X) raised it.
class GlxCallScope final : public GlCallScope {
public:
    explicit GlxCallScope(Display* display) : m_trap(display) {}

private:
    XErrorTrap m_trap;
};

class GlxBinding final : public GlBinding {
public:
    ~GlxBinding() override
    {
        Release();
        if (m_display) XCloseDisplay(m_display);  // after every trap on it has synced and closed
    }

    bool Bind(Z3dWindow window, bool fullScreen, int& width, int& height, bool& notAWindow) override
    {
        WindowFacts facts;
        if (window == 0 || !QueryWindow(window, facts)) {
            notAWindow = true;
            return false;
        }
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        XErrorTrap trap(m_display);
        const int screen = ScreenOfRoot(m_display, facts.root);
        width = fullScreen ? DisplayWidth(m_display, screen) : facts.width;
        height = fullScreen ? DisplayHeight(m_display, screen) : facts.height;
        GLXFBConfig config = ChooseConfig(m_display, screen, facts.visual);
        if (!config) return false;
        m_context = glXCreateNewContext(m_display, config, GLX_RGBA_TYPE, nullptr, True);
        if (!m_context) return false;
        m_window = static_cast<::Window>(window);
        return !trap.Failed();  // a window gone since the query fails here, not in the caller
    }

    std::unique_ptr<GlCallScope> OpenCalls() override
    {
        return m_display ? std::make_unique<GlxCallScope>(m_display) : nullptr;
    }

    CurrentGl Current() const override
    {
        CurrentGl state;
        state.display = glXGetCurrentDisplay();
        state.draw = glXGetCurrentDrawable();
        state.read = glXGetCurrentReadDrawable();
        state.context = glXGetCurrentContext();
        return state;
    }

    bool IsOwn(const CurrentGl& state) const override
    {
        return m_context && state.context == m_context && state.draw == m_window && state.read == m_window;
    }

    bool MakeCurrent() override
    {
        XErrorTrap trap(m_display);
        return glXMakeCurrent(m_display, m_window, m_context) == True && !trap.Failed();
    }

    bool Restore(const CurrentGl& state) override
    {
        XErrorTrap trap(m_display);  // a caller's display is not trapped: its errors go to its handler
        const CurrentGl now = Current();
        if (now.context == state.context && now.draw == state.draw && now.read == state.read) return true;
        if (!state.context) {
            Display* display = now.display ? static_cast<Display*>(now.display) : m_display;
            return !display || glXMakeCurrent(display, None, nullptr) == True;
        }
        return glXMakeContextCurrent(static_cast<Display*>(state.display), state.draw, state.read,
                                     static_cast<GLXContext>(state.context)) == True;
    }

    bool SwapBuffers() override
    {
        XErrorTrap trap(m_display);
        glXSwapBuffers(m_display, m_window);
        return !trap.Failed();  // synced: the picture is on the window when the flush returns
    }

    bool StartLoader() override { return StartGlew(); }

    void Release() override
    {
        if (m_context) {
            XErrorTrap trap(m_display);
            if (glXGetCurrentContext() == m_context) glXMakeCurrent(m_display, None, nullptr);
            glXDestroyContext(m_display, m_context);
            m_context = nullptr;
        }
        m_window = 0;  // the connection stays until the binding goes, so open traps can sync it
    }

private:
    Display* m_display = nullptr;
    ::Window m_window = 0;
    GLXContext m_context = nullptr;
};

}  // namespace

std::unique_ptr<GlBinding> CreateGlxBinding()
{
    return std::make_unique<GlxBinding>();
}
