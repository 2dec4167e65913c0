// Replacing a whole file so that a crash or a failed write leaves either the old or the new one.
#pragma once

#include <cstddef>
#include <string>

/// Writes `size` bytes to a new temporary file beside `fileName` (mkstemp), gives it the old
/// file's mode (or 0666 less the umask for a new file), fsyncs it and renames it over the
/// target. On any failure the temporary file is removed and the target is left byte for byte
/// as it was; false then, with errno telling why. A target that exists but is no regular file
/// (a folder, a FIFO) is refused. Thread: any; callers serialise writes of one file.
bool ReplaceFile(const std::string& fileName, const void* data, std::size_t size);
inline bool ReplaceFile(const std::string& fileName, const std::string& bytes)
{
    return ReplaceFile(fileName, bytes.data(), bytes.size());
}
