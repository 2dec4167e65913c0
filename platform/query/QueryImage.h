// The image a query statement reads: a read-only script value over a borrowed ZkImage.
#pragma once

#include "ZkImage.h"

struct lua_State;

namespace QueryImage {

/// Pushes a value with the fields `width`, `height`, `type` (1, 8, 24 or 32) and the function
/// `pixel(x, y)` (also callable as `image:pixel(x, y)`): the pixel's value for two-level and grey
/// images, red, green, blue (and alpha for 32 bits) for colour images; nil outside the image or at
/// coordinates that are not whole numbers; an error for coordinates that are no numbers.
/// Assigning any field is an error. The image is
/// borrowed: it must outlive the state, which a query closes before it returns.
void Push(lua_State* L, ZkImage image);

}  // namespace QueryImage
