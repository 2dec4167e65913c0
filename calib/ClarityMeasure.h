// How sharp a frame is: the variance of the Laplacian of its grey copy.
#pragma once

#include "ZkImage.h"

/// The variance of the 3 x 3 Laplacian over a grey copy of `image`; 0 for null or an empty image.
/// Higher is sharper. Thread: any.
double ClarityOf(ZkImage image);
