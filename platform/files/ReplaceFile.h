// Replacing a whole file so that a crash or a failed write leaves either the old or the new one.
#pragma once

#include <cstddef>
#include <string>

/// Replaces a file by `size` bytes through a `FileReplacement`: the old file's mode kept, the new
/// content synced before the rename; on any failure the target is left byte for byte as it was
/// and false returned, with errno telling why. Thread: any; callers serialise writes of one file.
bool ReplaceFile(const std::string& fileName, const void* data, std::size_t size);
inline bool ReplaceFile(const std::string& fileName, const std::string& bytes)
{
    return ReplaceFile(fileName, bytes.data(), bytes.size());
}
