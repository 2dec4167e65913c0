// A byte stream over a file: checked and read whole on open, written beside it and put in place on commit.
#pragma once

#include "FileReplacement.h"
#include "ZkStream.h"

#include <memory>
#include <string>

/// Why a file stream could not be opened or committed (`CDiskHelper::OpenFile` and
/// `CDiskHelper::CreateFileA` report it through their result pointer).
enum ZkFileResult : int {
    ZFR_OK = 0,
    ZFR_CANNOT_OPEN = 1,     ///< missing, unreadable, or the target cannot be written
    ZFR_NOT_REGULAR = 2,     ///< a folder, FIFO, device or socket
    ZFR_TOO_LARGE = 3,       ///< larger than the reader allows
    ZFR_NO_HEADER = 4,       ///< no stream signature: not a file of ours
    ZFR_NEWER_ENCODING = 5,  ///< written by a newer encoding than this program reads
    ZFR_READ_ERROR = 6,
};

/// A file as a `ZkStream`. Every file starts with an 8-byte header: the signature "QMTAGS" and
/// a little-endian 16-bit encoding version (1), which `OpenRead` checks and consumes, so the
/// tagged values follow directly. A reading stream holds the file's bytes from `OpenRead` on;
/// only a regular file is read, sized by fstat, so a FIFO or device never blocks or streams
/// endlessly. A writing stream writes a `FileReplacement` beside the target, and `Commit` puts it
/// in place, so a failed or abandoned write never leaves a half-written file and never damages
/// the previous one. Thread: one user at a time.
class ZkFileStream : public ZkStream {
public:
    static constexpr int kEncodingVersion = 1;
    static constexpr std::size_t kHeaderBytes = 8;

    /// Null when the file cannot be opened, is no regular file, is larger than `maxBytes` or
    /// has no header of ours; `result` (may be null) says which.
    static std::unique_ptr<ZkFileStream> OpenRead(const std::string& path, std::size_t maxBytes = std::size_t(1) << 31,
                                                  int* result = nullptr);
    /// A stream that will replace `path` on `Commit`; its writes fail when no temporary file
    /// can be made beside the target (no such folder, a folder as target).
    static std::unique_ptr<ZkFileStream> CreateWrite(const std::string& path);

    bool WriteBytes(const void* data, std::size_t size) override;
    bool ReadBytes(void* data, std::size_t size) override;
    bool PeekBytes(void* data, std::size_t size) override;
    std::uint64_t Remaining() const override { return m_size - m_readPos; }
    const std::uint8_t* PeekContiguous(std::size_t size) const override
    {
        return !m_writer && size <= m_size - m_readPos ? m_bytes.get() + m_readPos : nullptr;
    }
    bool SkipBytes(std::size_t size) override;

    bool IsWriting() const { return m_writer != nullptr; }
    /// Puts the written file in place; false (target untouched) on any failure, also after an
    /// earlier write to the stream failed. A stream commits at most once.
    bool Commit();

private:
    ZkFileStream() = default;
    std::unique_ptr<FileReplacement> m_writer;
    std::unique_ptr<std::uint8_t[]> m_bytes;  // a reading stream's content, after the header
    std::size_t m_size = 0;
    std::size_t m_readPos = 0;
};
