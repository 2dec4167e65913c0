// The line measuring elements (kinds 2306 to 2317).
#pragma once

#include "CArcLine.h"
#include "CCircleDist.h"
#include "CCoCircle.h"
#include "CCrossLine.h"
#include "CFreeLine.h"
#include "CHoriLine.h"
#include "CPerpdLine.h"
#include "CPointAny.h"
#include "CPolyLine.h"
#include "CRakeLine.h"
#include "CStarLine.h"
#include "CVertLine.h"
