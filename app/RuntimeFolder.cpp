// The fallback runtime folder: made private, checked, and named in the environment.
#include "RuntimeFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner-only read, write and search: the mode a new folder is made with and the exact mode an
// existing one must have.
constexpr mode_t kPrivateMode = 0700;

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

bool MakePrivateFolder(const std::string& path, std::string* error)
{
    const bool made = ::mkdir(path.c_str(), kPrivateMode) == 0;
    // An existing path is not an error here; it goes through the same checks as a new folder.
    if (!made && errno != EEXIST)
        return Fail(error, std::strerror(errno));
    // checked through a descriptor opened without following a symlink: what is checked is the
    // folder itself, never what a link points to
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, "not a folder, or a symlink");
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0;
    // Only a folder made here is changed; an existing one with other bits is refused below.
    if (ok && made)
        ok = ::fchmod(fd, kPrivateMode) == 0 && ::fstat(fd, &info) == 0;  // the umask may have taken bits
    // Saved before close, which may reset errno.
    const int failure = errno;
    ::close(fd);
    if (!ok)
        return Fail(error, std::strerror(failure));
    // Compared with the real uid, the one the fallback folder name carries.
    if (info.st_uid != ::getuid())
        return Fail(error, "owned by another user");
    if ((info.st_mode & 07777) != kPrivateMode)
        return Fail(error, "its mode is not 0700");
    return true;
}

std::string FallbackRuntimeFolder()
{
    std::string base = Environment("TMPDIR");
    if (base.empty())
        base = "/tmp";
    // "/tmp/" gives "/tmp/quelmark-<uid>", and "/" becomes empty so the result is
    // "/quelmark-<uid>", not "//quelmark-<uid>".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base == "/")
        base.clear();
    return base + "/quelmark-" + std::to_string(::getuid());
}

std::string PrepareRuntimeFolder()
{
    const std::string current = Environment("XDG_RUNTIME_DIR");
    // A set value is returned unchecked; only the fallback folder passes through
    // MakePrivateFolder.
    if (!current.empty())
        return current;
    const std::string folder = FallbackRuntimeFolder();
    std::string error;
    if (!MakePrivateFolder(folder, &error)) {
        std::fprintf(stderr, "quelmark: XDG_RUNTIME_DIR is not set and %s is refused: %s\n", folder.c_str(),
                     error.c_str());
        return std::string();
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return folder;
}
