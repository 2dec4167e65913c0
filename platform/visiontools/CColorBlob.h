// The CColorBlob tool base: extracts objects from its area by a colour range.
#pragma once

#include "CAreaCal.h"
#include "CVisionTool.h"

#include <vector>

/// Base of the tool that extracts objects from its area by a colour range; holds its settings. Thread: as
/// `CUCObj`.
class CColorBlob : public CVisionTool<CAreaCal> {
public:
    explicit CColorBlob(int subclassType);
    /// Objects found by the last inspection; none until the extraction algorithm runs.
    int GetBlobCount() const { return static_cast<int>(m_blobs.size()); }
    /// Turned bounding box of object `index` relative to the tool's rectangle; zero when out of range.
    __zk_box_2d_ BoundBox(int index) const;

protected:
    std::vector<__zk_box_2d_> m_blobs;

    CColorBlob(const CColorBlob& other) = default;
};
