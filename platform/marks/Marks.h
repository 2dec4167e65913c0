// The marks (kinds -4095 to -4055): labels, pictures, lines, comments, shapes and position marks.
#pragma once

#include "CComment.h"
#include "CLabel.h"
#include "CLine.h"
#include "CMark.h"
#include "CPicture.h"
#include "CReferPos.h"
#include "CShapeEx.h"
#include "CZeroPos.h"
