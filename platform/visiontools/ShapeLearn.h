// Learning and searching the edge tools' pattern through the gradient matcher.
#pragma once

#include "GradientMatcher.h"
#include "ToolModel.h"
#include "ZkImage.h"
#include "ZkTypes.h"

class CMatchCal;

/// Keeps `matcher` learned from model image 0 at `contrast`; false when nothing is taught or the
/// pattern has too few edges.
bool EnsureGradientMatcher(const ToolModel& model, double contrast, GradientMatcher* matcher, unsigned* generation,
                           double* learnedContrast);
/// Searches `window` (image pixels, clipped to the shot) of the tool's shot; 0 with `*hit` in image
/// pixels, or -1 / -2.
int FindEdgesIn(const CMatchCal& tool, ZkImage shot, const __zk_rect& window, const GradientMatcher& matcher,
                double angleRange, GradientHit* hit);
