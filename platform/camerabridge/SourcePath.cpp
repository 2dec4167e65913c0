// Helpers for the file-based sources of the image-folder and video-file modules.
#include "SourcePath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPathPrefix = "path::";

std::string LowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string StripPathPrefix(const std::string& source)
{
    const std::string prefix = kPathPrefix;
    return source.compare(0, prefix.size(), prefix) == 0 ? source.substr(prefix.size()) : source;
}

std::string ResolveLocalPath(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    if (fs::exists(path, error))
        return path;
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed != path && fs::exists(slashed, error))
        return slashed;
    return {};
}

bool IsDirectoryPath(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool IsRegularFilePath(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool HasImageExtension(const std::string& path)
{
    static const char* const kExtensions[] = {".bmp", ".dib", ".jpg", ".jpeg", ".jpe", ".png",
                                              ".tif", ".tiff", ".pbm", ".pgm", ".ppm"};
    const std::string ext = LowerExtension(path);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return ext == e; });
}

std::vector<std::string> ListImageFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasImageExtension(it->path().string()))
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return NaturalLess(fs::path(a).filename().string(), fs::path(b).filename().string());
    });
    return files;
}

bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            std::size_t startA = i;
            std::size_t startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;  // leading zeros do not count
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            const std::string runA = a.substr(startA, endA - startA);
            const std::string runB = b.substr(startB, endB - startB);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;  // equal under the natural order ("01" and "1"): fall back to bytes for a strict order
}
