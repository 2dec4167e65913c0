// The file stream: checked whole-file reads and whole-file replacement on commit.
#include "ZkFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <new>

namespace {

// The stream signature that opens every file; CheckHeader compares it and CreateWrite writes it as
// the first six header bytes.
constexpr char kSignature[6] = {'Q', 'M', 'T', 'A', 'G', 'S'};

// Loops until `size` bytes arrive, because one read may return fewer; it succeeds only when all of
// them were read.
bool ReadAll(int fd, std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        // A read interrupted by a signal is retried rather than treated as an error.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file before `size` bytes arrived.
        if (n <= 0)
            return false;  // the file shrank under us, or an I/O error
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes the descriptor on every return path of OpenRead, whether or not a stream was made.
struct Fd {
    int fd;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

int CheckHeader(const std::uint8_t* head)
{
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0)
        return ZFR_NO_HEADER;
    // Bytes 6 and 7 hold the version low byte first; for example 0x01, 0x00 gives 1.
    const int version = head[6] | head[7] << 8;
    // Any version outside 1..kEncodingVersion, including 0, is reported as ZFR_NEWER_ENCODING.
    return version > ZkFileStream::kEncodingVersion || version < 1 ? ZFR_NEWER_ENCODING : ZFR_OK;
}

}  // namespace

std::unique_ptr<ZkFileStream> ZkFileStream::OpenRead(const std::string& path, std::size_t maxBytes, int* result)
{
    int dummy = 0;
    // A caller may pass no result pointer; a local then takes the writes, so every path can set
    // `res` the same way.
    int& res = result ? *result : dummy;
    // non-blocking, so that opening a FIFO without a writer returns at once; fstat then refuses it
    const Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        res = ZFR_CANNOT_OPEN;
        return nullptr;
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        res = ZFR_NOT_REGULAR;
        return nullptr;
    }
    // Widening before the comparison keeps a large st_size from being cut down where size_t is 32
    // bits.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) {
        res = ZFR_TOO_LARGE;
        return nullptr;
    }
    std::uint8_t head[kHeaderBytes];
    // A file shorter than the 8-byte header is reported as not ours rather than as a read error.
    if (size < kHeaderBytes) {
        res = ZFR_NO_HEADER;
        return nullptr;
    }
    if (!ReadAll(file.fd, head, sizeof head)) {
        res = ZFR_READ_ERROR;
        return nullptr;
    }
    // `res` takes the header verdict, so a foreign or newer file returns with its own code.
    if ((res = CheckHeader(head)) != ZFR_OK)
        return nullptr;
    std::unique_ptr<ZkFileStream> stream(new ZkFileStream());
    // The header was consumed, so `m_size` counts only the tagged values and reads start at the
    // first of them; the check above keeps this from going below zero.
    stream->m_size = static_cast<std::size_t>(size - kHeaderBytes);
    // not value-initialised: every byte is read from the file next
    stream->m_bytes.reset(new (std::nothrow) std::uint8_t[stream->m_size ? stream->m_size : 1]);
    if (!stream->m_bytes || !ReadAll(file.fd, stream->m_bytes.get(), stream->m_size)) {
        res = ZFR_READ_ERROR;
        return nullptr;
    }
    res = ZFR_OK;
    return stream;
}

std::unique_ptr<ZkFileStream> ZkFileStream::CreateWrite(const std::string& path)
{
    // The replacement file is made at once and the header is written through it before any tagged
    // value.
    std::unique_ptr<ZkFileStream> stream(new ZkFileStream());
    stream->m_writer = std::make_unique<FileReplacement>(path);
    // The version goes low byte first, the order CheckHeader reads; version 1 is written as 0x01,
    // 0x00.
    const std::uint8_t head[kHeaderBytes] = {
        std::uint8_t(kSignature[0]), std::uint8_t(kSignature[1]), std::uint8_t(kSignature[2]),
        std::uint8_t(kSignature[3]), std::uint8_t(kSignature[4]), std::uint8_t(kSignature[5]),
        std::uint8_t(kEncodingVersion & 0xFF), std::uint8_t(kEncodingVersion >> 8)};
    // The write result is not checked here; by the class contract, Commit then reports the
    // failure.
    stream->m_writer->Write(head, sizeof head);
    return stream;
}

// Fails on a reading stream, and after Commit has released the writer.
bool ZkFileStream::WriteBytes(const void* data, std::size_t size) { return m_writer && m_writer->Write(data, size); }

bool ZkFileStream::PeekBytes(void* data, std::size_t size)
{
    // A writing stream refuses reads. Comparing against the remainder cannot overflow, since
    // `m_readPos` never passes `m_size`; a huge `size` simply fails.
    if (m_writer || size > m_size - m_readPos)
        return false;
    // A zero-byte peek copies nothing, so `data` may then be null.
    if (size)
        std::memcpy(data, m_bytes.get() + m_readPos, size);
    return true;
}

bool ZkFileStream::ReadBytes(void* data, std::size_t size)
{
    if (!PeekBytes(data, size))
        return false;
    // The position moves only after the whole copy succeeded, which keeps reads all-or-nothing.
    m_readPos += size;
    return true;
}

bool ZkFileStream::SkipBytes(std::size_t size)
{
    if (m_writer || size > m_size - m_readPos)
        return false;
    // A file stream holds all its bytes, so a skip only moves the position and copies nothing.
    m_readPos += size;
    return true;
}

bool ZkFileStream::Commit()
{
    // False both for a reading stream and for a second Commit, because the writer is gone after
    // the first one.
    if (!m_writer)
        return false;
    const bool ok = m_writer->Commit();
    m_writer.reset();  // committed or not, the stream is done
    return ok;
}
