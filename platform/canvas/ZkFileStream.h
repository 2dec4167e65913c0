// A byte stream over a file: read whole on open, written whole on commit.
#pragma once

#include "ZkStream.h"

#include <memory>
#include <string>

/// A file as a `ZkStream`. A reading stream holds the file's bytes from `OpenRead` on; a
/// writing stream collects the bytes and `Commit` writes them to a temporary file beside the
/// target and renames it, so a failed or abandoned write never leaves a half-written file and
/// never damages the previous one. Thread: one user at a time.
class ZkFileStream : public ZkStream {
public:
    /// Null when the file cannot be read or is larger than `maxBytes`.
    static std::unique_ptr<ZkFileStream> OpenRead(const std::string& path, std::size_t maxBytes = std::size_t(1) << 31);
    /// A stream that will write `path` on `Commit`.
    static std::unique_ptr<ZkFileStream> CreateWrite(const std::string& path);

    bool WriteBytes(const void* data, std::size_t size) override;
    bool ReadBytes(void* data, std::size_t size) override { return m_memory.ReadBytes(data, size); }
    bool PeekBytes(void* data, std::size_t size) override { return m_memory.PeekBytes(data, size); }
    std::uint64_t Remaining() const override { return m_memory.Remaining(); }

    /// Writes the collected bytes to the file; false (target untouched) on any failure.
    bool Commit();

private:
    explicit ZkFileStream(std::string path, bool writing) : m_path(std::move(path)), m_writing(writing) {}
    std::string m_path;
    bool m_writing;
    ZkMemoryStream m_memory;
};
