// The byte stream that object bodies are written to and read from, and an in-memory stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// A sequential byte stream. Reads are all-or-nothing: a read that asks for more bytes than
/// remain fails and consumes nothing. Thread: one user at a time.
class ZkStream {
public:
    virtual ~ZkStream() = default;
    virtual bool WriteBytes(const void* data, std::size_t size) = 0;
    virtual bool ReadBytes(void* data, std::size_t size) = 0;
    /// Copies the next bytes without consuming them.
    virtual bool PeekBytes(void* data, std::size_t size) = 0;
    /// Bytes left to read; lets readers reject a length field before allocating for it.
    virtual std::uint64_t Remaining() const = 0;
    /// The next `size` bytes in place, when the stream holds them in one piece (null otherwise,
    /// also when fewer remain); valid until the next call. Lets large values be copied once.
    virtual const std::uint8_t* PeekContiguous(std::size_t /*size*/) const { return nullptr; }
    /// Consumes the next `size` bytes without copying them where the stream can; all or nothing.
    virtual bool SkipBytes(std::size_t size);
};

/// A stream over a growing byte vector; writes append, reads advance from the start.
class ZkMemoryStream : public ZkStream {
public:
    ZkMemoryStream() = default;
    explicit ZkMemoryStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    bool WriteBytes(const void* data, std::size_t size) override;
    bool ReadBytes(void* data, std::size_t size) override;
    bool PeekBytes(void* data, std::size_t size) override;
    std::uint64_t Remaining() const override { return m_bytes.size() - m_readPos; }
    const std::uint8_t* PeekContiguous(std::size_t size) const override
    {
        return size <= m_bytes.size() - m_readPos ? m_bytes.data() + m_readPos : nullptr;
    }
    bool SkipBytes(std::size_t size) override;

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    void Rewind() { m_readPos = 0; }
    /// Writes fail once the stream holds this many bytes (0: no limit); a test double for a full disk.
    void SetWriteLimit(std::size_t bytes) { m_writeLimit = bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_readPos = 0;
    std::size_t m_writeLimit = 0;
};
