// Where the program gets its motion-platform driver: none exists on Linux, tests install a simulator.
#pragma once

#include "CTrvMotion.h"

#include <functional>
#include <memory>

using TrvMotionFactory = std::function<std::unique_ptr<CTrvMotion>()>;

/// The installed driver's factory; an empty one (the default) means no driver. Thread: GUI.
void SetTrvMotionDriver(TrvMotionFactory factory);
/// A new platform object, or nullptr without a driver.
std::unique_ptr<CTrvMotion> CreateTrvMotion();
