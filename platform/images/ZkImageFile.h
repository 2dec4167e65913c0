// Image files: BMP, JPG, PNG and TIFF in and out of image objects.
#pragma once

#include "ZkImage.h"

#include <vector>

/// Loads an image file as type 8 (grey files) or 24 (colour files); the format is taken from
/// the file's content, so `format` (a hint such as "bmp") and `flags` have no effect. Null
/// when the file is missing, unreadable or not an image. Thread: any.
ZkImage zkLoadImage(const char* path, const char* format = nullptr, int flags = 0);
/// Loads into an existing image, which takes the file's size and type; 0 on failure, the
/// image then unchanged.
int zkLoadImageInto(const char* path, ZkImage image);
/// Saves in `format` ("bmp", "jpg", "png", "tif"; case-insensitive) or, without one, by the
/// path's extension (.bmp, .jpg/.jpeg, .png, .tif/.tiff); two-level images are written as 0/255
/// grey; `flags` has no effect. Written to a temporary name, synced and renamed (the folder synced
/// after), so a failure or a power cut leaves the old file or the new one, never half of one.
/// Returns 1 on success, 0 on failure.
int zkSaveImage(ZkImage image, const char* path, const char* format = nullptr, int flags = 0);
/// Encodes the image in `format` ("bmp", "jpg", "png", "tif"; case-insensitive) as zkSaveImage
/// would write it, for a caller that writes the bytes itself. Returns 1 on success, 0 on failure.
int zkEncodeImage(ZkImage image, const char* format, std::vector<unsigned char>& bytes);
