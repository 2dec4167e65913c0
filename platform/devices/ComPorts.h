// COM1..COM8 as device paths: the [COMPORTS] section of the settings file, /dev/ttyS0.. by default.
#pragma once

#include <optional>
#include <string>

constexpr int kComPortCount = 8;

/// The path of COM(index + 1) from key "COM<n>" of section COMPORTS in `iniFile`, else
/// "/dev/ttyS<index>". nullopt for an index outside 0..7 or a path that is not a plain path
/// under /dev/ (no "..", no empty part). Thread: any.
std::optional<std::string> ComPortPath(int index, const std::string& iniFile);

/// True for an absolute path under /dev/ without "." or ".." parts.
bool IsDevicePath(const std::string& path);
