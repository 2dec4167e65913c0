// The file replacement: a synced temporary file renamed over the target, and ReplaceFile over it.
#include "ReplaceFile.h"
#include "FileReplacement.h"
#include "SaveCopies.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

bool WriteAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The folder of a path, synced after the rename so that the new name itself survives a crash.
void SyncFolderOf(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : fileName.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: the file's own data is already synced
        ::close(fd);
    }
}

}  // namespace

FileReplacement::FileReplacement(std::string fileName, unsigned mode) : m_fileName(std::move(fileName))
{
    struct stat st;
    if (::stat(m_fileName.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            m_failed = true;
            return;
        }
        m_mode = st.st_mode & 07777;
    } else if (mode == kKeepMode) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    }
    if (mode != kKeepMode)
        m_mode = mode & 07777;
    DeleteStaleSaveCopies(m_fileName);  // what a killed save of this file left
    m_fd = CreateSaveCopy(m_fileName, &m_tempName);
    if (m_fd < 0) {
        m_failed = true;
        m_tempName.clear();
        return;
    }
    m_buffer.reset(new char[kBufferBytes]);
}

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Flush()
{
    if (m_used && !WriteAll(m_fd, m_buffer.get(), m_used))
        m_failed = true;
    m_used = 0;
    return !m_failed;
}

bool FileReplacement::Write(const void* data, std::size_t size)
{
    if (m_failed || m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    if (m_used + size <= kBufferBytes) {
        if (size)
            std::memcpy(m_buffer.get() + m_used, p, size);
        m_used += size;
        return true;
    }
    // a large block goes to the file directly, after what the buffer holds
    if (!Flush() || !WriteAll(m_fd, p, size))
        m_failed = true;
    return !m_failed;
}

bool FileReplacement::Commit()
{
    if (m_failed || m_fd < 0 || !Flush())
        return Discard(), false;
    // renamed while still open, so the copy's lock holds until it is the file
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0 || ::fsync(m_fd) != 0
        || ::rename(m_tempName.c_str(), m_fileName.c_str()) != 0) {
        m_failed = true;
        Discard();
        return false;
    }
    m_tempName.clear();
    ::close(m_fd);  // the data is synced: a late error here loses nothing
    m_fd = -1;
    SyncFolderOf(m_fileName);
    return true;
}

void FileReplacement::Discard()
{
    const int savedErrno = errno;  // the caller wants to know why the write failed, not the clean-up
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.empty())
        ::unlink(m_tempName.c_str());
    m_tempName.clear();
    m_failed = true;
    errno = savedErrno;
}

bool ReplaceFile(const std::string& fileName, const void* data, std::size_t size)
{
    FileReplacement replacement(fileName);
    return replacement.Write(data, size) && replacement.Commit();
}
