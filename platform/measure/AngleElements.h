// The angle measuring elements (kinds 2386 to 2389).
#pragma once

#include "CAngle1E.h"
#include "CAngle2E.h"
#include "CAngleAny.h"
#include "CAngleArc.h"
