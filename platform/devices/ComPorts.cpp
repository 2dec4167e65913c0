// COM-port names to device paths through the settings file.
#include "ComPorts.h"

#include "PrivateProfile.h"

#include <sstream>

bool IsDevicePath(const std::string& path)
{
    // Needs something after "/dev/", and each part between slashes must be non-empty and neither
    // "." nor "..", so "/dev//ttyS0" and "/dev/../etc" fail. getline yields no empty part for a
    // trailing slash, hence the final check.
    if (path.rfind("/dev/", 0) != 0 || path.size() <= 5) return false;
    std::istringstream parts(path.substr(5));
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return path.back() != '/';
}

std::optional<std::string> ComPortPath(int index, const std::string& iniFile)
{
    if (index < 0 || index >= kComPortCount) return std::nullopt;
    // Index 0 reads key COM1; a missing or empty value falls back to /dev/ttyS0.
    const std::string key = "COM" + std::to_string(index + 1);
    std::string path = ReadPrivateProfileValue("COMPORTS", key, iniFile).value_or("");
    if (path.empty()) path = "/dev/ttyS" + std::to_string(index);
    if (!IsDevicePath(path)) return std::nullopt;
    return path;
}
