// Image files through OpenCV's codecs, saved by way of a temporary name.
#include "ZkImageFile.h"

#include "ReplaceFile.h"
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
    // Takes the last dot only when it comes after the last slash or backslash. For example,
    // "a.d/file" yields no extension, and "B.PNG" yields ".png" after lowercasing.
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
    // IMREAD_UNCHANGED keeps a grey file at one channel instead of expanding it to colour.
    cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (m.empty() || m.depth() != CV_8U) {
        if (!m.empty())
            m = cv::imread(path, cv::IMREAD_COLOR);
        if (m.empty())
            return {};
    }
    // Alpha is dropped, so a 4-channel file becomes 3-channel BGR, matching the types that
    // zkLoadImage creates.
    if (m.channels() == 4)
        cv::cvtColor(m, m, cv::COLOR_BGRA2BGR);
    else if (m.channels() == 2)
        cv::cvtColor(m, m, cv::COLOR_GRAY2BGR);
    return m;
}

// Through a save copy beside the target (ReplaceFile): a kill or a power cut leaves the old file
// or the complete new one, and no copy that the next save of the file does not clean.
bool ReplaceWithBytes(const std::string& target, const std::vector<uchar>& bytes)
{
    return ReplaceFile(target, bytes.data(), bytes.size());
}

}  // namespace

ZkImage zkLoadImage(const char* path, const char* /*format*/, int /*flags*/)
{
    try {
        const cv::Mat m = ReadFile(path);
        if (m.empty())
            return nullptr;
        // One channel maps to type 8. Anything else has been reduced to three channels and maps to
        // type 24.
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
    // Loads into a separate image first, so a failed load leaves the caller's image unchanged.
    const bool ok = loaded && zkiClone(loaded, image);
    zkDestroyImage(loaded);
    return ok ? 1 : 0;
}

int zkEncodeImage(ZkImage image, const char* format, std::vector<unsigned char>& bytes)
{
    // Prefixing "x." lets Extension normalise a bare format. For example, "PNG" becomes ".png".
    const std::string ext = format && *format ? Extension(std::string("x.") + format) : std::string();
    if (!image || !KnownExtension(ext))
        return 0;
    try {
        cv::Mat m = zkiAsMat(image);
        // Multiplying creates a new matrix, scaling 0/1 to 0/255 without touching the image's own
        // pixels.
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
    // An explicit format wins over the path. For example, "/a/b.JPG" with no format gives ".jpg",
    // and ext.c_str() + 1 then passes "jpg" without the dot.
    const std::string ext = format && *format ? Extension(std::string("x.") + format) : Extension(target);
    std::vector<uchar> bytes;
    if (ext.empty() || !zkEncodeImage(image, ext.c_str() + 1, bytes))
        return 0;
    try {
        // The bytes are fully encoded before the target is touched, so an encoding failure never
        // reaches the file.
        return ReplaceWithBytes(target, bytes) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
