// The simulated motion platform.
#include "SimulatedTrvMotion.h"

// Records the call, then decides whether it succeeds. With m_failFrom 0 every call succeeds,
// otherwise only calls numbered below it. E.g. after 3 calls, FailFromCall(2) sets m_failFrom to
// 5: the 4th call succeeds, the 5th and later fail.
bool SimulatedTrvMotion::Count(const std::string& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
    ++m_callCount;
    return m_failFrom == 0 || m_callCount < m_failFrom;
}

bool SimulatedTrvMotion::Init(const std::string& port, int baud, int parity, int stopBits, int dataBits, int bufferSize)
{
    const bool ok = Count("init " + port + ' ' + std::to_string(baud) + ' ' + std::to_string(parity) + ' ' +
                          std::to_string(stopBits) + ' ' + std::to_string(dataBits) + ' ' + std::to_string(bufferSize));
    // A failed Init leaves the link closed, so a later Connect fails as well.
    m_initialised = ok;
    return ok;
}

void SimulatedTrvMotion::UnInit()
{
    Count("uninit");
    m_initialised = false;
}

bool SimulatedTrvMotion::Connect()
{
    // The call is counted before the init check, so Calls lists it even when Connect fails.
    if (!Count("connect") || !m_initialised.load()) return false;
    // An emergency stop injected and not yet released makes Connect fail, as a real stopped
    // platform would.
    return m_lastError.load() != kTrvEmergencyStopped;
}

void SimulatedTrvMotion::Stop() { Count("stop"); }

void SimulatedTrvMotion::SetRange(int axis, double range)
{
    // The range is truncated in the record, e.g. 200.7 appears as "range 1 200".
    Count("range " + std::to_string(axis) + ' ' + std::to_string(static_cast<int>(range)));
}

void SimulatedTrvMotion::SetSettings(const TrvSettings& settings)
{
    // Not counted: SetSettings appears in no Calls record and cannot be made to fail.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
}

void SimulatedTrvMotion::SetSpeed(int speed)
{
    // The speed is stored even when the counted call reports failure.
    Count("speed " + std::to_string(speed));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.speed = speed;
}

bool SimulatedTrvMotion::ResetZero() { return Count("home"); }

bool SimulatedTrvMotion::StepX(int step, double distance)
{
    return Count("x " + std::to_string(step) + ' ' + std::to_string(distance));
}

bool SimulatedTrvMotion::StepY(int step, double distance)
{
    return Count("y " + std::to_string(step) + ' ' + std::to_string(distance));
}

bool SimulatedTrvMotion::ReadInput(int& word)
{
    if (!Count("read")) return false;
    word = m_inputs.load();
    return true;
}

bool SimulatedTrvMotion::WriteOutput(int word)
{
    if (!Count("write " + std::to_string(word))) return false;
    // Only the low 8 bits are kept as the output state, e.g. 0x1FF becomes 0xFF; the Calls record
    // still shows the full word.
    m_outputs = word & 0xFF;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_history.push_back(word & 0xFF);
    return true;
}

void SimulatedTrvMotion::FailFromCall(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts from the calls made so far, so n = 1 fails the very next call.
    m_failFrom = n > 0 ? m_callCount + n : 0;
}

void SimulatedTrvMotion::InjectCommError()
{
    m_lastError = -2;
    if (TrvEventListener* listener = m_listener.load()) listener->OnCommError();
}

void SimulatedTrvMotion::InjectEmergency(bool stopped)
{
    // Releasing sets the last error to 0, which also clears an earlier communication error.
    m_lastError = stopped ? kTrvEmergencyStopped : 0;
    if (TrvEventListener* listener = m_listener.load()) listener->OnEmergency(stopped);
}

void SimulatedTrvMotion::InjectPause(bool paused)
{
    if (TrvEventListener* listener = m_listener.load()) listener->OnPaused(paused);
}

std::vector<int> SimulatedTrvMotion::OutputHistory() const
{
    // Returns a copy taken under the lock, so a test can read while other threads keep writing.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_history;
}

std::vector<std::string> SimulatedTrvMotion::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

TrvSettings SimulatedTrvMotion::Settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}
