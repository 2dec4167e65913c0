// The in-memory byte stream.
#include "ZkStream.h"

#include <cstring>

bool ZkMemoryStream::WriteBytes(const void* data, std::size_t size)
{
    // With a limit of 10 and 8 bytes held, a 3-byte write fails and appends nothing; a limit of 0
    // never refuses.
    if (m_writeLimit != 0 && m_bytes.size() + size > m_writeLimit)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
    return true;
}

bool ZkMemoryStream::ReadBytes(void* data, std::size_t size)
{
    if (!PeekBytes(data, size))
        return false;
    m_readPos += size;
    return true;
}

bool ZkMemoryStream::PeekBytes(void* data, std::size_t size)
{
    // Comparing against the remainder avoids overflow in `m_readPos + size`.
    if (size > m_bytes.size() - m_readPos)
        return false;
    if (size != 0)
        std::memcpy(data, m_bytes.data() + m_readPos, size);
    return true;
}

// The fallback first checks the whole length against Remaining, so an over-long skip consumes
// nothing; then it reads and discards the bytes in chunks of at most 4096.
bool ZkStream::SkipBytes(std::size_t size)
{
    if (size > Remaining())
        return false;
    std::uint8_t scratch[4096];
    while (size > 0) {
        const std::size_t n = size < sizeof scratch ? size : sizeof scratch;
        if (!ReadBytes(scratch, n))
            return false;
        size -= n;
    }
    return true;
}

bool ZkMemoryStream::SkipBytes(std::size_t size)
{
    // A memory stream only advances its position.
    if (size > m_bytes.size() - m_readPos)
        return false;
    m_readPos += size;
    return true;
}
