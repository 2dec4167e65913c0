// Reading and writing the settings the marks add to their bodies.
#pragma once

#include "CDiskHelper.h"
#include "ZkTypes.h"

namespace marks_detail {

inline int IoInt(ZkStream* s, int read, int* v) { return read ? CDiskHelper::Read(s, v) : CDiskHelper::Write(s, *v); }

inline int IoColor(ZkStream* s, int read, __zk_rgba_* c)
{
    int packed = c->red | c->green << 8 | c->blue << 16 | c->alpha << 24;
    if (!IoInt(s, read, &packed))
        return 0;
    if (read)
        *c = zkRgba(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, (packed >> 24) & 0xFF);
    return 1;
}

}  // namespace marks_detail
