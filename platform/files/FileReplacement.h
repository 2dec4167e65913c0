// A file's new content written beside it and put in its place only when complete.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

/// Collects a file's new content in a save copy beside it (CreateSaveCopy, buffered writes; the
/// stale copies an interrupted save of the same file left are deleted first);
/// `Commit` gives it the old file's mode (or 0666 less the umask), fsyncs it, renames it over the
/// target and syncs the folder. Until then the target is untouched; a replacement that is not
/// committed, or whose commit fails, removes its temporary file and leaves the target byte for
/// byte as it was. A target that exists but is no regular file (a folder, a FIFO) is refused.
/// Failures leave errno telling why. Thread: one user at a time.
class FileReplacement {
public:
    /// `mode` other than `kKeepMode` is the committed file's mode whatever the old one was (a file
    /// that holds a secret is never readable by others, not even for a moment: the temporary file
    /// is mkstemp's 0600 until the commit).
    static constexpr unsigned kKeepMode = ~0u;
    explicit FileReplacement(std::string fileName, unsigned mode = kKeepMode);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// False once anything failed (also the temporary file's creation); nothing is then committed.
    bool Write(const void* data, std::size_t size);
    bool Commit();
    /// Removes the temporary file; the target stays as it was.
    void Discard();
    bool IsOpen() const { return m_fd >= 0; }

private:
    bool Flush();

    std::string m_fileName;
    std::string m_tempName;
    int m_fd = -1;
    unsigned m_mode = 0;
    bool m_failed = false;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};
