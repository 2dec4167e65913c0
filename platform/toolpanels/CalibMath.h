// The calibration windows' maths: chessboard scales, the lens model and the hand-eye map.
#pragma once

#include "CLensDistortion.h"
#include "CRobotSpaceMap.h"
#include "ZkImage.h"

#include <optional>
#include <vector>

class CUnitExchange;

struct CalibPoint {
    double x = 0.0;
    double y = 0.0;
};

/// The inner corners of a chessboard of `columns` x `rows` inner corners in the image (any type),
/// refined to sub-pixel, row by row; empty when the board is not found. Thread: any.
std::vector<CalibPoint> FindChessboard(ZkImage image, int columns, int rows);

/// Millimetres per pixel along the image's x and y for a board whose squares are `pitchMm`: the
/// affine from board millimetres to pixels is fitted by least squares and inverted; the answer is
/// the length of one pixel step in x and in y under the inverse. Nothing for a board not found,
/// a pitch that is not positive, or a singular fit.
struct PlaneScale {
    double mmPerPixelX = 1.0;
    double mmPerPixelY = 1.0;
};
std::optional<PlaneScale> MeasurePlaneScale(ZkImage image, int columns, int rows, double pitchMm);
/// Measures and stores the scale in `exchange` (SetScaleEx); false, nothing changed, on failure.
bool CalibratePlaneScale(ZkImage image, int columns, int rows, double pitchMm, CUnitExchange* exchange);

/// Fits the lens model over chessboard views (each needs the whole board); fills `lens` and
/// answers the rms reprojection error in pixels. Nothing, `lens` unchanged, with fewer than three
/// views where the board is found or a fit that fails.
std::optional<double> CalibrateLens(const std::vector<ZkImage>& views, int columns, int rows, double pitchMm,
                                    CLensDistortion* lens);
/// An image point without the lens distortion (the point itself for an uncalibrated lens).
CalibPoint UndistortPoint(const CLensDistortion& lens, CalibPoint point);
/// A frame without the lens distortion, into `target` (which takes the source's size and type).
bool UndistortImage(const CLensDistortion& lens, ZkImage source, ZkImage target);

/// Least-squares affine from image points (undistorted through the map's lens first) to robot
/// points, stored in the map. False, map unchanged, with fewer than three pairs, collinear image
/// points, or any number that is not finite.
bool FitRobotAffine(const std::vector<CalibPoint>& image, const std::vector<CalibPoint>& robot, CRobotSpaceMap* map);
/// The robot point of an image point: `undistort` 1 takes the lens out first.
CalibPoint GetCoord(const CRobotSpaceMap& map, CalibPoint point, int undistort);
