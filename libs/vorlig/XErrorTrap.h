// Catching the X errors of the library's own display connection while its GLX and X calls run.
#pragma once

#include <X11/Xlib.h>

/// While a trap lives, X errors of its display are counted instead of reaching Xlib's
/// process-wide error handler, whose default ends the whole process; errors of every other
/// display go on to the handler that was installed before. The first trap installs the handler
/// under a process-wide lock that every trap holds; the last one syncs and puts the previous
/// handler back. Traps nest on one thread; another thread's trap waits for the lock. A null
/// display makes a trap that does nothing.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    /// Syncs the display, then whether an error of it arrived since this trap opened.
    bool Failed();

private:
    Display* m_display;
    int m_slot = -1;
    unsigned long m_errorsAtOpen = 0;
};
