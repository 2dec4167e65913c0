// Image files through OpenCV's codecs, saved by way of a temporary name.
#include "ZkImageFile.h"
#include "ZkImageCv.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Extension(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool KnownExtension(const std::string& ext)
{
    return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".tif" || ext == ".tiff";
}

cv::Mat ReadFile(const char* path)
{
    if (!path || !*path)
        return {};
    cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (m.empty() || m.depth() != CV_8U) {
        if (!m.empty())
            m = cv::imread(path, cv::IMREAD_COLOR);
        if (m.empty())
            return {};
    }
    if (m.channels() == 4)
        cv::cvtColor(m, m, cv::COLOR_BGRA2BGR);
    else if (m.channels() == 2)
        cv::cvtColor(m, m, cv::COLOR_GRAY2BGR);
    return m;
}

// The bytes go to disk under the temporary name before the rename makes them the file, and the
// folder is synced after it, so a power cut leaves the old file or the complete new one.
bool ReplaceWithBytes(const std::string& target, const std::vector<uchar>& bytes)
{
    const std::string temp = target + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wbe");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
              ::fsync(::fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, std::max<std::size_t>(slash, 1));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

ZkImage zkLoadImage(const char* path, const char* /*format*/, int /*flags*/)
{
    try {
        const cv::Mat m = ReadFile(path);
        if (m.empty())
            return nullptr;
        ZkImage image = zkCreateImage(m.channels() == 1 ? RIT_GRAY : RIT_RGB, m.cols, m.rows);
        if (image)
            m.copyTo(zkiAsMat(image));
        return image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

int zkLoadImageInto(const char* path, ZkImage image)
{
    if (!image)
        return 0;
    ZkImage loaded = zkLoadImage(path);
    const bool ok = loaded && zkiClone(loaded, image);
    zkDestroyImage(loaded);
    return ok ? 1 : 0;
}

int zkEncodeImage(ZkImage image, const char* format, std::vector<unsigned char>& bytes)
{
    const std::string ext = format && *format ? Extension(std::string("x.") + format) : std::string();
    if (!image || !KnownExtension(ext))
        return 0;
    try {
        cv::Mat m = zkiAsMat(image);
        if (zkiGetImageType(image) == RIT_BIN)
            m = m * 255;
        return cv::imencode(ext, m, bytes) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

int zkSaveImage(ZkImage image, const char* path, const char* format, int /*flags*/)
{
    if (!image || !path || !*path)
        return 0;
    const std::string target = path;
    const std::string ext = format && *format ? Extension(std::string("x.") + format) : Extension(target);
    std::vector<uchar> bytes;
    if (ext.empty() || !zkEncodeImage(image, ext.c_str() + 1, bytes))
        return 0;
    try {
        return ReplaceWithBytes(target, bytes) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
