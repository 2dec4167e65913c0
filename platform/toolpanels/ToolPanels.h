// The calibration windows of a camera view: 2D plane scale, lens model and nine-point hand-eye map.
// Each window keeps the colours it was given as QColor properties of its dialog ("lineColor";
// the hand-eye window "gridColor" and "regionColor").
#pragma once

#include "ZkTypes.h"

#include <vector>

class CCameraView;
class CLensDistortion;
class CRobotSpaceMap;
class CUCObj;
class CUnitExchange;
class QWidget;

/// Finds a chessboard of the typed inner corners and pitch on the view's current frame and, on
/// "标定", stores its scale in `exchange`. A board not found changes nothing. Modal; non-zero
/// once a scale was stored. Thread: GUI.
int ktrShowCalib2dWin(CCameraView* view, CUnitExchange* exchange, __zk_rgba_ color, QWidget* parent = nullptr);
/// Collects chessboard views from the view's current frame ("采集") and fits the lens model
/// ("标定", showing the rms); OK stores it in `lens`. Modal; non-zero when stored.
int ktrShowCalibLensDistortionWin(CCameraView* view, __zk_rgba_ color, CLensDistortion* lens, QWidget* parent = nullptr);
/// Nine rows, each an image point (found by the chosen pattern-locating tool of `tools` on the
/// current frame, or typed when the list is empty) and a typed robot x, y; "计算" fits the
/// affine into `map`. A singular fit changes nothing. Modal; non-zero when stored.
int ktrShowCalibRobotEyeWin(CCameraView* view, const std::vector<CUCObj*>& tools, __zk_rgba_ gridColor,
                            __zk_rgba_ regionColor, CRobotSpaceMap* map, QWidget* parent = nullptr);
