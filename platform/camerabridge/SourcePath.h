// Local paths in source texts: "path::" prefixes, Windows separators, image files and their order.
#pragma once

#include <string>
#include <vector>

/// The text without a leading "path::".
std::string StripPathPrefix(const std::string& source);

/// The path as given when it exists, else with every '\' turned into '/' (texts written on
/// Windows); empty when neither exists.
std::string ResolveLocalPath(const std::string& path);

bool IsDirectoryPath(const std::string& path);
bool IsRegularFilePath(const std::string& path);

/// True for the extensions the image decoder reads (bmp, jpg, png, tif and their kin), any case.
bool HasImageExtension(const std::string& path);

/// The image files directly in a folder, in natural order (digit runs by value: 2 before 10).
std::vector<std::string> ListImageFiles(const std::string& folder);

/// Natural "less than" of two names: digit runs compare by value, other bytes as they are.
bool NaturalLess(const std::string& a, const std::string& b);
