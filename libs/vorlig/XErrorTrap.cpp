// Catching the X errors of the library's own display connection while its GLX and X calls run.
#include "XErrorTrap.h"

#include <array>
#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

namespace {

// One display trapped by the open traps. The handler may run on any thread (Xlib calls it for
// every display), so it reads the slots without the lock; only traps holding the lock write them.
struct TrappedDisplay {
    std::atomic<Display*> display{nullptr};
    std::atomic<unsigned long> errors{0};
    int opens = 0;  // guarded by g_trapMutex
};

constexpr std::size_t kSlots = 16;  // distinct displays trapped at once: one per nested context
std::array<TrappedDisplay, kSlots> g_slots;
std::recursive_mutex g_trapMutex;  // held by every open trap; guards the opens and g_depth
int g_depth = 0;
std::atomic<XErrorHandler> g_previous{nullptr};
std::atomic<bool> g_installing{false};  // between installing the handler and storing the previous one

int CatchError(Display* display, XErrorEvent* event)
{
    for (TrappedDisplay& slot : g_slots) {
        if (slot.display.load() == display) {
            slot.errors.fetch_add(1);
            return 0;
        }
    }
    while (g_installing.load())
        std::this_thread::yield();  // another display's error in the instant of the install
    const XErrorHandler previous = g_previous.load();
    return previous ? previous(display, event) : 0;
}

int OpenSlot(Display* display)
{
    int free = -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (g_slots[i].display.load() == display) {
            ++g_slots[i].opens;
            return static_cast<int>(i);
        }
        if (free < 0 && g_slots[i].opens == 0)
            free = static_cast<int>(i);
    }
    assert(free >= 0 && "more displays trapped at once than slots");
    if (free < 0)
        return -1;
    g_slots[static_cast<std::size_t>(free)].opens = 1;
    g_slots[static_cast<std::size_t>(free)].display.store(display);
    return free;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(display)
{
    if (!m_display)
        return;
    g_trapMutex.lock();
    if (g_depth++ == 0) {
        g_installing.store(true);
        g_previous.store(XSetErrorHandler(CatchError));
        g_installing.store(false);
    }
    m_slot = OpenSlot(m_display);
    if (m_slot >= 0)
        m_errorsAtOpen = g_slots[static_cast<std::size_t>(m_slot)].errors.load();
}

XErrorTrap::~XErrorTrap()
{
    if (!m_display)
        return;
    if (m_slot >= 0) {
        TrappedDisplay& slot = g_slots[static_cast<std::size_t>(m_slot)];
        if (slot.opens == 1) {
            XSync(m_display, False);  // errors still on their way belong to this trap, not the next handler
            slot.display.store(nullptr);
        }
        --slot.opens;
    }
    if (--g_depth == 0)
        XSetErrorHandler(g_previous.load());
    g_trapMutex.unlock();
}

bool XErrorTrap::Failed()
{
    if (!m_display || m_slot < 0)
        return false;
    XSync(m_display, False);
    return g_slots[static_cast<std::size_t>(m_slot)].errors.load() != m_errorsAtOpen;
}
