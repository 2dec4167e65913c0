// The millisecond tick counter that names temporary files.
#pragma once

#include <cstdint>

/// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count. Thread: any.
std::uint32_t GetTickCount();
