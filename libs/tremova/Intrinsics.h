// The x86 intrinsics headers, included once for every vector file of the library.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 warns about the undefined registers inside the intrinsics themselves; the warnings point
// into these headers, so silencing them around the include is enough.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
