// Segmented objects of a frame: a two-level image by one of five methods, its regions and their measures.
#pragma once

#include "ZkImage.h"
#include "ZkTypes.h"

#include <vector>

/// Methods: 0 automatic (minimum-error threshold), 1 simple threshold (above `lower`), 2 grey
/// band (`lower` to `upper`), 3 edges, 4 Canny edges (`lower`, `upper`).
enum class SegMethod { Auto = 0, Simple = 1, Band = 2, Edge = 3, Canny = 4 };

/// One kept region, in pixels of the reduced work image.
struct SegObject {
    int left = 0, top = 0, right = 0, bottom = 0;  ///< inclusive bounding rectangle
    unsigned area = 0;                             ///< pixels
    __zk_box_2d_ box;                              ///< turned bounding box
    double circularity = 0.0;                      ///< 4 pi area / perimeter^2
    double density = 0.0;                          ///< area over the turned box's area
    double greySum = 0.0, greyMean = 0.0, greyVariance = 0.0;  ///< over the reduced grey image
};

struct SegResult {
    int level = 0;  ///< halvings of the work image: measures scale back by 2^level
    std::vector<SegObject> objects;
};

/// How often a frame is halved until neither side exceeds 1200 pixels.
int SegReductionLevel(int width, int height);
/// The minimum-error threshold of a 256-bin grey histogram (-1 for an empty one).
int MinimumErrorThreshold(const std::vector<double>& histogram);

/// Segments a grey copy of `frame`: reduction, two-level conversion, 8-connected labels; keeps
/// regions of at least `minArea` reduced pixels that span neither the whole width nor height
/// (right - left + 2 or bottom - top + 2 reaching the side). Empty for a null frame. Thread: any.
SegResult SegmentObjects(ZkImage frame, SegMethod method, int lower, int upper, int minArea);
