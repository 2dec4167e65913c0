// The digital IO driver seam and its simulator.
#include "DigitalIoDriver.h"
#include "SimulatedDigitalIo.h"

namespace {
DigitalIoFactory& Factory()
{
    // Built on first use, and empty until SetDigitalIoDriver installs a factory.
    static DigitalIoFactory factory;
    return factory;
}
}  // namespace

void SetDigitalIoDriver(DigitalIoFactory factory) { Factory() = std::move(factory); }

// Without an installed factory callers get nullptr instead of a device.
std::unique_ptr<DigitalIo> CreateDigitalIo() { return Factory() ? Factory()() : nullptr; }

// Each counted call bumps m_calls; with m_failFrom 0 none fail, otherwise the call that brings
// m_calls to m_failFrom and every later one fail.
bool SimulatedDigitalIo::Count()
{
    ++m_calls;
    return m_failFrom == 0 || m_calls < m_failFrom;
}

bool SimulatedDigitalIo::Open(std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts toward the failure plan before FailOpen is checked.
    m_open = Count() && !m_failOpen;
    if (!m_open && error) *error = "the card does not answer";
    return m_open;
}

void SimulatedDigitalIo::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
}

bool SimulatedDigitalIo::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool SimulatedDigitalIo::ReadValue(int memType, int dataType, int address, double* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The call is counted before the arguments are checked, so a rejected read still uses up a
    // call.
    if (!Count() || !m_open || dataType != 0 || address < 0 || address >= kChannels || (memType != 0 && memType != 1))
        return false;
    *value = memType == 0 ? m_inputs[address] : m_outputs[address];
    return true;
}

bool SimulatedDigitalIo::WriteValues(int memType, int dataType, int address, const std::vector<double>& values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A write to a closed card or out of range is rejected before any call is counted.
    if (!m_open || memType != 1 || dataType != 0 || address < 0 || address + static_cast<int>(values.size()) > kChannels)
        return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each value counts as one call; a failure partway leaves the earlier outputs set and
        // recorded in m_writes.
        if (!Count()) return false;
        const int at = address + static_cast<int>(i);
        m_outputs[at] = values[i] > 0 ? 1 : 0;
        m_writes.push_back({at, m_outputs[at]});
    }
    return true;
}

void SimulatedDigitalIo::SetInput(int address, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address >= 0 && address < kChannels) m_inputs[address] = on ? 1 : 0;
}

void SimulatedDigitalIo::FailFromCall(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts from now: with m_calls 5 and n 2, call 6 succeeds and call 7 fails; n of 0 or below
    // turns failures off.
    m_failFrom = n > 0 ? m_calls + n : 0;
}

void SimulatedDigitalIo::FailOpen(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpen = fail;
}

std::vector<SimulatedDigitalIo::Write> SimulatedDigitalIo::Writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}
