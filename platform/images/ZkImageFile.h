// Image files: BMP, JPG, PNG and TIFF in and out of image objects.
#pragma once

#include "ZkImage.h"

/// Loads an image file as type 8 (grey files) or 24 (colour files). Null when the file is
/// missing, unreadable or not an image. Thread: any.
ZkImage zkLoadImage(const char* path);
/// Loads into an existing image, which takes the file's size and type; 0 on failure, the
/// image then unchanged.
int zkLoadImageInto(const char* path, ZkImage image);
/// Saves by the extension (.bmp, .jpg/.jpeg, .png, .tif/.tiff); two-level images are written as
/// 0/255 grey. Written to a temporary name and renamed, so a failure leaves no half-written
/// file. Returns 1 on success, 0 on failure.
int zkSaveImage(ZkImage image, const char* path);
