// Parameter keys compare without regard to ASCII case; modules see them in lower case.
#pragma once

#include <string>

/// The key in lower-case ASCII (other bytes unchanged).
std::string ParamKey(const std::string& key);
