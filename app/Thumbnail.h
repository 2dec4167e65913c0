// The thumbnail of an image for the thumbnail strips.
#pragma once

#include "ZkImage.h"

/// The extents a w x h image gets fitted into 160 x 120 keeping its aspect (the fitted rectangle's
/// right and bottom edges from 0): the thumbnail is one pixel larger in each direction.
void FitThumbnailRect(int width, int height, int* right, int* bottom);

/// A new image of the source's type, (right + 1) x (bottom + 1) of the fitted rectangle, holding
/// the source scaled bilinearly. nullptr for a null or empty
/// source or when it cannot be created. The caller frees it with zkDestroyImage. Thread: any.
ZkImage CreateThumbnail(ZkImage source);
