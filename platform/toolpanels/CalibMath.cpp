// The calibration windows' maths: chessboard scales, the lens model and the hand-eye map.
#include "CalibMath.h"

#include "CUnitExchange.h"
#include "ZkImageCv.h"
#include "ZkImageGrey.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Returns corners in OpenCV's pixel-centre coordinates, in row-major order. The result is empty
// for an empty grey copy, fewer than two corners per side, or a board not found.
std::vector<cv::Point2f> Corners(ZkImage image, int columns, int rows)
{
    std::vector<cv::Point2f> corners;
    const cv::Mat grey = zkiGreyCopy(image);
    if (grey.empty() || columns < 2 || rows < 2)
        return {};
    const int flags = cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE;
    if (!cv::findChessboardCorners(grey, cv::Size(columns, rows), corners, flags))
        return {};
    // Refines each corner in an 11 x 11 window with no dead zone, for at most 40 iterations or
    // until a step is under 0.001 pixels.
    cv::cornerSubPix(grey, corners, cv::Size(5, 5), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 40, 0.001));
    return corners;
}

// Board points lie on the z = 0 plane in the same row-major order as the corners; with 3 columns
// and a 5 mm pitch, the first row is (0,0), (5,0), (10,0).
std::vector<cv::Point3f> BoardPoints(int columns, int rows, double pitchMm)
{
    std::vector<cv::Point3f> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points.emplace_back(float(c * pitchMm), float(r * pitchMm), 0.0f);
    return points;
}

// The wrapped arrays are cloned so each Mat owns its data and the lens is never written; the 3 x 3
// matrix is read row-major, and five distortion coefficients are read in OpenCV's order.
cv::Mat CameraMatrix(const CLensDistortion& lens) { return cv::Mat(3, 3, CV_64F, const_cast<double*>(lens.m_cameraMatrix)).clone(); }
cv::Mat Distortion(const CLensDistortion& lens) { return cv::Mat(1, 5, CV_64F, const_cast<double*>(lens.m_distortion)).clone(); }

// Least squares of [x y 1] * coefficients = targets; false when the points are collinear.
bool SolveAffine(const std::vector<CalibPoint>& from, const std::vector<CalibPoint>& to, double out[6])
{
    // Needs at least three points for the rank test below; the callers supply at least four
    // corners or three pairs.
    const int n = static_cast<int>(from.size());
    cv::Mat a(n, 3, CV_64F), bx(n, 1, CV_64F), by(n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        a.at<double>(i, 0) = from[i].x;
        a.at<double>(i, 1) = from[i].y;
        a.at<double>(i, 2) = 1.0;
        bx.at<double>(i) = to[i].x;
        by.at<double>(i) = to[i].y;
    }
    cv::Mat w;
    // Singular values come largest first, so a tiny third one means the design matrix has rank
    // below 3.
    cv::SVD::compute(a, w);
    if (w.at<double>(2) <= 1e-9 * w.at<double>(0))
        return false;  // the points lie on a line: the fit is singular
    cv::Mat cx, cy;
    // DECOMP_SVD gives the least-squares solution when there are more points than unknowns.
    if (!cv::solve(a, bx, cx, cv::DECOMP_SVD) || !cv::solve(a, by, cy, cv::DECOMP_SVD))
        return false;
    // out[0..2] maps to target x as x' = out[0]*x + out[1]*y + out[2]; out[3..5] does the same for
    // y'.
    for (int k = 0; k < 3; ++k) {
        out[k] = cx.at<double>(k);
        out[3 + k] = cy.at<double>(k);
    }
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(out[k]))
            return false;
    return true;
}

}  // namespace

std::vector<CalibPoint> FindChessboard(ZkImage image, int columns, int rows)
{
    std::vector<CalibPoint> points;
    for (const cv::Point2f& p : Corners(image, columns, rows))
        points.push_back({p.x + 0.5, p.y + 0.5});  // the canvas counts from pixel edges
    return points;
}

std::optional<PlaneScale> MeasurePlaneScale(ZkImage image, int columns, int rows, double pitchMm)
{
    // The negated comparison also refuses a NaN pitch.
    if (!(pitchMm > 0.0) || !std::isfinite(pitchMm))
        return std::nullopt;
    const std::vector<CalibPoint> pixels = FindChessboard(image, columns, rows);
    if (pixels.empty())
        return std::nullopt;
    std::vector<CalibPoint> board;
    // The board millimetres are the source of the fit and the corners its target.
    for (const cv::Point3f& p : BoardPoints(columns, rows, pitchMm))
        board.push_back({p.x, p.y});
    double a[6];
    if (!SolveAffine(board, pixels, a))
        return std::nullopt;
    // pixels = M * mm + t; one pixel step along x or y is the inverse's column in mm
    const double det = a[0] * a[4] - a[1] * a[3];
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return std::nullopt;
    // This is the inverse of [[a0, a1], [a3, a4]]; each of its columns is the millimetre step for
    // one pixel. For example a0 = a4 = 10 and a1 = a3 = 0 give det 100 and 0.1 mm per pixel on
    // both axes.
    const double i00 = a[4] / det, i01 = -a[1] / det, i10 = -a[3] / det, i11 = a[0] / det;
    return PlaneScale{std::hypot(i00, i10), std::hypot(i01, i11)};
}

bool CalibratePlaneScale(ZkImage image, int columns, int rows, double pitchMm, CUnitExchange* exchange)
{
    const std::optional<PlaneScale> scale = MeasurePlaneScale(image, columns, rows, pitchMm);
    if (!scale || !exchange)
        return false;
    // The exchange is written only after a full success, so it stays unchanged on failure.
    exchange->SetScaleEx(scale->mmPerPixelX, scale->mmPerPixelY);
    return true;
}

std::optional<double> CalibrateLens(const std::vector<ZkImage>& views, int columns, int rows, double pitchMm,
                                    CLensDistortion* lens)
{
    // The negated comparison also refuses NaN.
    if (!lens || !(pitchMm > 0.0))
        return std::nullopt;
    std::vector<std::vector<cv::Point3f>> objectPoints;
    std::vector<std::vector<cv::Point2f>> imagePoints;
    cv::Size size;
    for (ZkImage view : views) {
        std::vector<cv::Point2f> corners = Corners(view, columns, rows);
        // Views where the board is not found are skipped rather than failing the whole fit.
        if (corners.empty())
            continue;
        // The first accepted view fixes the image size; later views of another size are dropped.
        if (size.width == 0)
            size = cv::Size(zkiGetWidth(view), zkiGetHeight(view));
        else if (size != cv::Size(zkiGetWidth(view), zkiGetHeight(view)))
            continue;  // one model fits one image size
        imagePoints.push_back(std::move(corners));
        objectPoints.push_back(BoardPoints(columns, rows, pitchMm));
    }
    if (imagePoints.size() < 3)
        return std::nullopt;
    cv::Mat camera, distortion;
    std::vector<cv::Mat> rotations, translations;
    double rms = 0.0;
    // calibrateCamera throws on degenerate input, which becomes "nothing" with `lens` untouched.
    try {
        rms = cv::calibrateCamera(objectPoints, imagePoints, size, camera, distortion, rotations, translations);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    // The shapes are checked before anything is copied, so `lens` is written only on full success;
    // extra distortion terms beyond five are dropped.
    if (!std::isfinite(rms) || camera.total() != 9 || distortion.total() < 5)
        return std::nullopt;
    for (int i = 0; i < 9; ++i)
        lens->m_cameraMatrix[i] = camera.at<double>(i / 3, i % 3);
    for (int i = 0; i < 5; ++i)
        lens->m_distortion[i] = distortion.at<double>(i);
    lens->m_imageWidth = size.width;
    lens->m_imageHeight = size.height;
    lens->m_calibrated = true;
    return rms;
}

CalibPoint UndistortPoint(const CLensDistortion& lens, CalibPoint point)
{
    if (!lens.IsCalibrated())
        return point;
    const cv::Mat camera = CameraMatrix(lens);
    // Half a pixel is taken off to return to OpenCV's centre-based coordinates and added back
    // after; passing the camera matrix as the new projection keeps the result in pixels rather
    // than normalised coordinates.
    std::vector<cv::Point2f> in{cv::Point2f(float(point.x - 0.5), float(point.y - 0.5))}, out;
    cv::undistortPoints(in, out, camera, Distortion(lens), cv::noArray(), camera);
    return {out[0].x + 0.5, out[0].y + 0.5};
}

bool UndistortImage(const CLensDistortion& lens, ZkImage source, ZkImage target)
{
    // The clone gives `target` the source's content, so an uncalibrated lens ends with a plain
    // copy.
    if (!source || !target || !zkiClone(source, target))
        return false;
    if (!lens.IsCalibrated())
        return true;
    cv::Mat out = zkiAsMat(target);
    cv::undistort(zkiAsMat(source), out, CameraMatrix(lens), Distortion(lens));
    return true;
}

bool FitRobotAffine(const std::vector<CalibPoint>& image, const std::vector<CalibPoint>& robot, CRobotSpaceMap* map)
{
    if (!map || image.size() < 3 || image.size() != robot.size())
        return false;
    std::vector<CalibPoint> undistorted;
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Every value is checked before anything is stored, so the map stays unchanged on failure.
        if (!std::isfinite(image[i].x) || !std::isfinite(image[i].y) || !std::isfinite(robot[i].x)
            || !std::isfinite(robot[i].y))
            return false;
        // The fit uses points with the map's own lens taken out, so later image points match it
        // only when GetCoord undistorts them too, unless the lens is uncalibrated.
        undistorted.push_back(UndistortPoint(map->m_lens, image[i]));
    }
    double a[6];
    if (!SolveAffine(undistorted, robot, a))
        return false;
    // The six coefficients keep SolveAffine's layout.
    std::copy(a, a + 6, map->m_affine);
    map->m_affineCalibrated = true;
    return true;
}

CalibPoint GetCoord(const CRobotSpaceMap& map, CalibPoint point, int undistort)
{
    // Any nonzero `undistort` takes the lens out.
    const CalibPoint p = undistort ? UndistortPoint(map.m_lens, point) : point;
    CalibPoint out;
    map.ImageToRobot(p.x, p.y, &out.x, &out.y);
    return out;
}
