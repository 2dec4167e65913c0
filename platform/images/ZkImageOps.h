// Pixel operations on image objects: conversion between types, shifting, turning and scaling.
#pragma once

#include "ZkImage.h"

/// Converts `source` into `destination` with the destination's own type (the destination
/// takes the source size): colour to grey by luminance, grey to colour by copying, anything to
/// two-level by threshold 128 (values 0/1), two-level to grey/colour as 0/255; alpha is 255
/// for new 32-bit pixels. `source` and `destination` may be the same image. False for null
/// images or no memory. Thread: any.
bool zkCastImage(ZkImage source, ZkImage destination);
/// A new image of `type` converted from `source`; null on failure.
ZkImage zkConvertImage(ZkImage source, int type);
/// Converts an image to `type` in place (as `zkCastImage`); false, image unchanged, on failure.
bool zkiCast(ZkImage image, int type);
/// Shifts the pixels in place by (dx, dy) with bilinear sampling; uncovered pixels take
/// `fill` (-1: black). Returns false for null.
bool zkTranslateV2(ZkImage image, double dx, double dy, int fill);
/// Turns the pixels in place by `angleDeg` (sense of `zkGetNormalAngle`: from +x towards +y)
/// about (cx, cy); uncovered pixels take `fill` (-1: black).
bool zkRotateV3(ZkImage image, double cx, double cy, double angleDeg, int fill);
/// Turns in place about the image centre; `quarterTurns` multiples of 90 degrees swap width
/// and height (1: a quarter turn towards +y, that is clockwise on screen).
bool zkRotate(ZkImage image, int quarterTurns);
/// Scales `source` into `destination`, which keeps its size and type (converted as by
/// `zkCastImage`); `interpolation` 0 nearest, 1 bilinear, 2 area.
bool zkScaleEx(ZkImage source, ZkImage destination, int interpolation);
/// Scales in place by `factor` (the new size rounded, at least 1 by 1); false for a factor that
/// is not positive and finite, or no memory.
bool zkScale(ZkImage image, double factor, int interpolation);
