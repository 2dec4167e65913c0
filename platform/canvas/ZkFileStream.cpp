// The file stream: whole-file reads and atomic whole-file writes.
#include "ZkFileStream.h"

#include <cstdio>
#include <vector>

std::unique_ptr<ZkFileStream> ZkFileStream::OpenRead(const std::string& path, std::size_t maxBytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A missing or unreadable file gives null, the same result as a file that is too large.
    if (!f)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        // The limit is checked before the chunk is appended, so the buffer never grows past
        // maxBytes; a file of exactly maxBytes is still accepted.
        if (bytes.size() + n > maxBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short read means end of file or an error, and ferror tells the two apart. A file that
        // is an exact multiple of the chunk size ends with a final read of 0 bytes.
        if (n < sizeof chunk) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok)
        return nullptr;
    std::unique_ptr<ZkFileStream> stream(new ZkFileStream(path, false));
    stream->m_memory = ZkMemoryStream(std::move(bytes));
    return stream;
}

std::unique_ptr<ZkFileStream> ZkFileStream::CreateWrite(const std::string& path)
{
    return std::unique_ptr<ZkFileStream>(new ZkFileStream(path, true));
}

bool ZkFileStream::WriteBytes(const void* data, std::size_t size)
{
    // A reading stream refuses all writes.
    return m_writing && m_memory.WriteBytes(data, size);
}

bool ZkFileStream::Commit()
{
    if (!m_writing || m_path.empty())
        return false;
    // The bytes go to "<path>.part" first, and that file is renamed onto the target only after it
    // has been fully written, flushed and closed.
    const std::string temp = m_path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const std::vector<std::uint8_t>& bytes = m_memory.Bytes();
    // fwrite is skipped for an empty buffer, so an empty commit still makes an empty file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        // Every failure removes the temporary file and leaves the target as it was.
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
