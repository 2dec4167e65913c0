// The CBlobExtractor tool base: extracts objects from its area by a grey threshold.
#pragma once

#include "CAreaCal.h"
#include "BlobSupport.h"
#include "CVisionTool.h"

#include <vector>

/// Base of the tool that extracts objects from its area by a grey threshold; holds its settings. Thread: as
/// `CUCObj`.
class CBlobExtractor : public CVisionTool<CAreaCal> {
public:
    explicit CBlobExtractor(int subclassType);
    /// Objects found by the last inspection, largest first.
    int GetBlobCount() const { return static_cast<int>(m_blobs.size()); }
    /// Turned bounding box of object `index` relative to the tool's rectangle; zero when out of range.
    __zk_box_2d_ BoundBox(int index) const;

protected:
    bool InspectShot(int* code) override;
    void Draw(ZkPainter& painter) const override;

    std::vector<__zk_box_2d_> m_blobs;
    std::vector<cv::Point2d> m_centres;  ///< image pixels, for drawing

    CBlobExtractor(const CBlobExtractor& other) = default;
};
