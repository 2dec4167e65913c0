// Save copies: their names, their creation under a lock, and their clean-up.
#include "SaveCopies.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMarker[] = ".qm-tmp-";
constexpr std::size_t kSuffix = 6;

bool IsSuffix(const std::string& text)
{
    if (text.size() != kSuffix)
        return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void SplitPath(const std::string& path, std::string* folder, std::string* name)
{
    const std::size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes `name` in the open folder `dir` when it is a regular file no save holds locked.
bool RemoveUnlocked(int dir, const char* name)
{
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlinkat(dir, name, 0) == 0;  // under our lock: no save can be writing it
    ::close(fd);
    return removed;
}

template <typename Match>
int RemoveMatching(const std::string& folder, Match match)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir < 0)
        return 0;
    const int scan = ::dup(dir);
    DIR* entries = scan >= 0 ? ::fdopendir(scan) : nullptr;
    if (!entries) {
        if (scan >= 0)
            ::close(scan);
        ::close(dir);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (match(std::string(entry->d_name)) && RemoveUnlocked(dir, entry->d_name))
            ++removed;
    }
    ::closedir(entries);
    ::close(dir);
    return removed;
}

}  // namespace

int CreateSaveCopy(const std::string& target, std::string* copyName)
{
    std::string folder, name;
    SplitPath(target, &folder, &name);
    const std::string base = (folder == "/" ? "/" : folder + "/") + "." + name + kMarker + "XXXXXX";
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string pattern = base;
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (copyName)
                *copyName = pattern;
            return fd;
        }
        ::close(fd);  // a clean-up holds it between its creation and our lock, and removes it: another
    }
    errno = EAGAIN;
    return -1;
}

bool IsSaveCopyName(const std::string& fileName, const std::string& targetName)
{
    const std::size_t marker = fileName.rfind(kMarker);
    if (fileName.size() < 2 || fileName[0] != '.' || marker == std::string::npos || marker < 2)
        return false;
    if (!IsSuffix(fileName.substr(marker + sizeof kMarker - 1)))
        return false;
    return targetName.empty() || (marker - 1 == targetName.size() && fileName.compare(1, marker - 1, targetName) == 0);
}

bool IsOldSaveCopyName(const std::string& fileName)
{
    if (fileName.size() < kSuffix + 2 || fileName[fileName.size() - kSuffix - 1] != '.')
        return false;
    const std::string suffix = fileName.substr(fileName.size() - kSuffix);
    if (!IsSuffix(suffix))
        return false;
    bool digit = false, lower = false, upper = false;
    for (const char c : suffix) {
        digit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
        lower |= std::islower(static_cast<unsigned char>(c)) != 0;
        upper |= std::isupper(static_cast<unsigned char>(c)) != 0;
    }
    // mkstemp draws from both cases and the digits: a suffix of one case only reads as a word
    // ("backup"), which is somebody's name; the few copies with such a suffix are left
    return digit || (lower && upper);
}

int DeleteStaleSaveCopies(const std::string& target)
{
    std::string folder, name;
    SplitPath(target, &folder, &name);
    return RemoveMatching(folder, [&name](const std::string& entry) { return IsSaveCopyName(entry, name); });
}

int DeleteStaleSaveCopiesIn(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;  // never through a link: its target may be anybody's folder
    return RemoveMatching(folder, [](const std::string& entry) { return IsSaveCopyName(entry) || IsOldSaveCopyName(entry); });
}
