// The motion-platform driver seam.
#include "MotionDrivers.h"

namespace {
TrvMotionFactory& Factory()
{
    // A function-local static is built on first use, so the factory exists whichever of the two
    // functions runs first.
    static TrvMotionFactory factory;
    return factory;
}
}  // namespace

void SetTrvMotionDriver(TrvMotionFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<CTrvMotion> CreateTrvMotion() { return Factory() ? Factory()() : nullptr; }
