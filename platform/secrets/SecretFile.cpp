// The code files of mode 0600: the mail code (account, server, code) and the camera links' passwords.
#include "SecretFile.h"

#include "FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise HOME plus "/.config" is used,
// and with no HOME a fixed absolute path under "/nonexistent" replaces a relative one.
std::string ConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/nonexistent") + "/.config";
}

std::string Folder() { return ConfigFolder() + "/quelmark"; }

// Backslash, CR and LF escaped, so any text keeps to its line.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses Escape: "\n" and "\r" become LF and CR, and any other escaped character stands for
// itself, so "\\\\" gives one backslash. A lone backslash at the very end is kept as it is.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The file's lines when it is a regular file of ours that no one else can read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path)
{
    // O_NOFOLLOW makes opening a symbolic link fail, so a link at the path is never followed.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::string text;
    // Owner, mode and size are checked on the opened descriptor, so they describe the very file
    // that is read. A file failing any check yields an empty list, not nothing.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size < 65536) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on LF, so text after the last LF is not returned and a truncated last line is
    // dropped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(Unescape(text.substr(start, end - start)));
    return lines;
}

bool Replace(const std::string& path, const std::string& text)
{
    // Both folders are created with mode 0700 before the write; mkdir failures are ignored, and an
    // existing folder keeps its mode.
    mkdir(ConfigFolder().c_str(), 0700);
    mkdir(Folder().c_str(), 0700);
    FileReplacement file(path, 0600);
    return file.Write(text.data(), text.size()) && file.Commit();
}

// The link file's (link, password) pairs, in file order.
std::vector<std::pair<std::string, std::string>> ReadLinkPasswords()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // Lines are taken two at a time, so an odd last line without its password is ignored.
    if (const auto lines = ReadLines(SecretFile::LinkPasswordsPath()))
        for (std::size_t i = 0; i + 1 < lines->size(); i += 2)
            pairs.emplace_back((*lines)[i], (*lines)[i + 1]);
    return pairs;
}

bool WriteLinkPasswords(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // An empty list removes the file instead of writing an empty one, and a file already gone
    // counts as success.
    if (pairs.empty())
        return unlink(SecretFile::LinkPasswordsPath().c_str()) == 0 || errno == ENOENT;
    std::string text;
    for (const auto& [link, password] : pairs)
        text += Escape(link) + "\n" + Escape(password) + "\n";
    return Replace(SecretFile::LinkPasswordsPath(), text);
}

}  // namespace

namespace SecretFile {

std::string Path() { return Folder() + "/mail-code"; }

std::optional<std::string> Lookup(const std::string& account, const std::string& server)
{
    const auto lines = ReadLines(Path());
    // The file holds a single entry, so another account or server, a short file or a refused file
    // all give nothing.
    if (!lines || lines->size() < 3 || (*lines)[0] != account || (*lines)[1] != server)
        return std::nullopt;
    return (*lines)[2];
}

bool Store(const std::string& account, const std::string& server, const std::string& code)
{
    return Replace(Path(), Escape(account) + "\n" + Escape(server) + "\n" + Escape(code) + "\n");
}

bool Clear(const std::string& account, const std::string& server)
{
    // When Lookup finds nothing, because of another pair, no file or a refused file, the file is
    // left alone and true is returned.
    if (!Lookup(account, server))
        return true;
    return unlink(Path().c_str()) == 0 || errno == ENOENT;
}

std::string LinkPasswordsPath() { return Folder() + "/camera-links"; }

std::optional<std::string> LookupLinkPassword(const std::string& link)
{
    for (const auto& [stored, password] : ReadLinkPasswords())
        if (stored == link)
            return password;
    return std::nullopt;
}

bool StoreLinkPassword(const std::string& link, const std::string& password)
{
    auto pairs = ReadLinkPasswords();
    bool found = false;
    // Every pair with this link is updated, not only the first; an unknown link is appended at the
    // end.
    for (auto& pair : pairs)
        if (pair.first == link) {
            pair.second = password;
            found = true;
        }
    if (!found)
        pairs.emplace_back(link, password);
    return WriteLinkPasswords(pairs);
}

bool ClearLinkPassword(const std::string& link)
{
    auto pairs = ReadLinkPasswords();
    const auto kept = std::remove_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == link; });
    // Nothing matched, so the file is not rewritten.
    if (kept == pairs.end())
        return true;
    pairs.erase(kept, pairs.end());
    return WriteLinkPasswords(pairs);
}

}  // namespace SecretFile
