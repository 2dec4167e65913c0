// GBK export files and whole record lines.
#include "TextFileWriter.h"

#include "ReplaceFile.h"
#include "TextCodec.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteGbkLines(const QString& path, const QStringList& lines)
{
    // not QSaveFile: it commits a file that a size limit or a full disk cut short
    std::string bytes;
    for (const QString& line : lines)
        bytes += TextCodec::Utf8ToGbk(line.toStdString()) + "\r\n";
    return ReplaceFile(QFile::encodeName(path).toStdString(), bytes);
}

namespace {

// The length of the file up to and including its last CR LF (0 without one): a line that a kill
// or a power cut left half written lies beyond it.
off_t WholeLinesLength(int fd, off_t size)
{
    char chunk[4096];
    char after = '\0';  // the first byte of the chunk read before, for a CR LF across two chunks
    for (off_t end = size; end > 0;) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof chunk));
        const ssize_t n = ::pread(fd, chunk, static_cast<std::size_t>(end - start), start);
        if (n != end - start)
            return -1;
        for (ssize_t i = n; i-- > 0;) {
            const char next = i + 1 < n ? chunk[i + 1] : after;
            if (chunk[i] == '\r' && next == '\n')
                return start + i + 2;
        }
        after = chunk[0];
        end = start;
    }
    return 0;
}

}  // namespace

RecordWriteStatus WriteRecordLine(const QString& path, const std::string& bytes, bool truncate)
{
    RecordWriteStatus status;
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    const int fd = ::open(native.constData(), flags, 0644);
    if (fd < 0)
        return status;
    status.opened = true;
    struct stat before {};
    off_t oldSize = ::fstat(fd, &before) == 0 ? before.st_size : 0;
    if (!truncate && oldSize > 0) {
        const off_t whole = WholeLinesLength(fd, oldSize);
        if (whole >= 0 && whole < oldSize) {
            if (::ftruncate(fd, whole) != 0) {
                status.error = errno;
                ::close(fd);
                return status;
            }
            oldSize = whole;
        }
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            status.error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (status.error == 0) {
        if (::close(fd) != 0) {
            status.error = errno;
            if (truncate)
                ::unlink(native.constData());
            else if (::truncate(native.constData(), oldSize) != 0)
                qWarning("record file %s: cannot be truncated back", native.constData());
            return status;
        }
        status.ok = true;
        return status;
    }
    if (truncate) {
        ::close(fd);
        ::unlink(native.constData());  // one file per row: a failed row leaves no file
    } else {
        if (::ftruncate(fd, oldSize) != 0)
            status.error = status.error ? status.error : errno;
        ::close(fd);
    }
    return status;
}
