// Taking the clipboard's picture as an image.
#pragma once

#include "ZkImage.h"

/// The clipboard picture as a new 24-bit image, also written to AppFolder/tmp/zol_clipboard.bmp
/// (which stays until the next paste or start). nullptr when the clipboard holds no picture or
/// the file cannot be written. The caller frees the image with zkDestroyImage. Thread: GUI.
ZkImage LoadClipboardImage();

/// Puts a copy of the image on the clipboard as a picture; false for a null or unreadable image.
/// Thread: GUI.
bool CopyImageToClipboard(ZkImage image);
