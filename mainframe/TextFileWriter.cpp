// GBK export files and whole record lines.
#include "TextFileWriter.h"

#include "ReplaceFile.h"
#include "TextCodec.h"

#include <QFile>
#include <QtGlobal>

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

RecordWriteStatus WriteRecordLine(const QString& path, const std::string& bytes, bool truncate)
{
    RecordWriteStatus status;
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    const int fd = ::open(native.constData(), flags, 0644);
    if (fd < 0)
        return status;
    status.opened = true;
    struct stat before {};
    const off_t oldSize = ::fstat(fd, &before) == 0 ? before.st_size : 0;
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
