// Writing an image as a Windows BMP file.
#pragma once

#include "ZkImage.h"

#include <QString>

/// Writes the image as an uncompressed BMP (rows bottom-up, positive height): 8 bits with a
/// 256-entry colour table for grey and two-level images (two-level 0 black, 1 white), 24 bits
/// for colour and 32 bits for colour with alpha. The file appears complete or not at all; false
/// when the image is null or the file cannot be written. Thread: any.
bool WriteBitmapFile(ZkImage image, const QString& path);
