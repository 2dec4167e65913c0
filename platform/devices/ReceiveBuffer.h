// The free slave's receive buffer: the newest 512 bytes, taken whole or up to a delimiter.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

/// Delimiter code 218 stands for the pair CR LF; codes 1..255 for that byte; 0 or less for none.
constexpr int kDelimiterCrLf = 218;
/// A delimited message holds up to this many bytes; the rest of a longer one is dropped.
constexpr int kMaxMessage = 128;

/// Thread: any. One lock guards the bytes; readers wait on a condition variable, never in sleeps.
class ReceiveBuffer {
public:
    static constexpr int kCapacity = 512;

    /// Appends, dropping the oldest bytes so the newest 512 stay.
    void Append(const void* data, std::size_t size);
    /// Empties the buffer and starts a new generation: the bytes that come after belong to it.
    void Clear();
    int Count() const;
    /// The number of Clear calls so far; every byte a read returns belongs to the generation the
    /// read reports, so a reply can go to the peer whose bytes they were.
    unsigned Generation() const;
    /// Takes up to n bytes from the front; the count.
    int Take(char* out, int n);
    /// Takes the bytes before the first delimiter (at most max; a longer message loses its tail)
    /// and removes the delimiter; 0 with found = false when no delimiter is held.
    int TakeUntilDelimiter(char* out, int max, int code, bool* found);
    /// Without a delimiter: waits up to `limit` for the first byte, then gathers for `limit` from
    /// that byte on (so one request is not split), returning early once n bytes came. A Clear while
    /// it gathers drops what it had: the text never joins two generations. `generation` (when
    /// given) receives the generation of the bytes returned.
    int ReadTimed(char* out, int n, std::chrono::milliseconds limit, unsigned* generation = nullptr);
    /// With a delimiter: the first message within `limit` (at most min(n, 128) bytes, 0 for a bare
    /// delimiter or none), and its generation.
    int ReadDelimited(char* out, int n, int code, std::chrono::milliseconds limit, unsigned* generation = nullptr);
    /// Ends every wait at once (used when the link closes).
    void Interrupt();

private:
    int TakeLocked(char* out, int n);
    int TakeUntilDelimiterLocked(char* out, int max, int code, bool* found);
    int FindDelimiterLocked(int code) const;

    mutable std::mutex m_mutex;  // guards m_bytes, m_used, m_interrupt, m_generation
    std::condition_variable m_arrived;
    unsigned char m_bytes[kCapacity] = {};
    int m_used = 0;
    unsigned m_interrupt = 0;
    unsigned m_generation = 0;
};
