// The calibration maths on drawn images: perspective correction, chessboard scales, the hand-eye map, clarity.
#include "CRobotSpaceMap.h"
#include "CUnitExchange.h"
#include "CalibMath.h"
#include "ClarityMeasure.h"
#include "PerspectiveCorrection.h"
#include "ZkImageCv.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

namespace {

// The deleter frees images with zkDestroyImage on every exit path, including a failed ASSERT.
struct ImageDeleter {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDeleter>;

// A white image with a chessboard of `columns` + 1 by `rows` + 1 squares of `square` pixels at (x0, y0).
ImagePtr DrawBoard(int width, int height, int columns, int rows, int square, int x0, int y0, int type = RIT_GRAY)
{
    // Drawing columns + 1 by rows + 1 squares leaves columns by rows inner corners. For example,
    // DrawBoard(..., 7, 5, 40, ...) draws 8 x 6 squares with 35 corners, matching
    // FindChessboard(..., 7, 5).
    ImagePtr image(zkCreateImage(type, width, height));
    cv::Mat m = zkiAsMat(image.get());
    m.setTo(cv::Scalar::all(255));
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            if ((r + c) % 2 == 0)
                cv::rectangle(m, cv::Rect(x0 + c * square, y0 + r * square, square, square), cv::Scalar::all(0), cv::FILLED);
    return image;
}

TEST(Perspective, RectangleKeepsTheRealAspectInsideTheBox)
{
    const __zk_point_f_ square[4] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
    struct Case { double w, h; int width, height; };
    for (const Case& c : {Case{100, 50, 300, 150}, Case{0, 0, 300, 300}, Case{0.5, 0.25, 300, 150},
                          Case{50, 100, 150, 300}, Case{NAN, -3, 300, 300}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // The plan keeps the real aspect w:h inside the quad's 300 x 300 box: 100 x 50 gives 300 x
        // 150, and 50 x 100 gives 150 x 300. Only the ratio counts, so 0.5 x 0.25 matches 100 x
        // 50. Zero, NaN or negative sizes fall back to the box itself.
        const auto plan = PlanPerspective(square, c.w, c.h, false, 640, 480);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->width, c.width);
        EXPECT_EQ(plan->height, c.height);
    }
    const __zk_point_f_ flat[4] = {{0, 0}, {300, 0}, {300, 10}, {0, 10}};
    // The 300 x 10 quad yields no plan, even with a 1:1 aspect.
    EXPECT_FALSE(PlanPerspective(flat, 1, 1, false, 640, 480));
    // With enlarging on, the output grows to the largest size of the same aspect inside 640 x 480,
    // so 2:1 becomes 640 x 320.
    const auto enlarged = PlanPerspective(square, 100, 50, true, 640, 480);
    ASSERT_TRUE(enlarged);
    EXPECT_EQ(enlarged->width, 640);
    EXPECT_EQ(enlarged->height, 320);
}

TEST(Perspective, DegenerateOrCrossedQuadrilateralsChangeNothing)
{
    const __zk_point_f_ collinear[4] = {{0, 0}, {100, 0}, {200, 0}, {0, 200}};
    const __zk_point_f_ coincident[4] = {{0, 0}, {0, 0}, {200, 200}, {0, 200}};
    const __zk_point_f_ crossed[4] = {{0, 0}, {200, 200}, {200, 0}, {0, 200}};
    const __zk_point_f_ notFinite[4] = {{0, 0}, {NAN, 0}, {200, 200}, {0, 200}};
    // Collinear, repeated, self-crossing and non-finite corners all give an empty plan.
    for (const auto* quad : {collinear, coincident, crossed, notFinite})
        EXPECT_FALSE(PlanPerspective(quad, 1, 1, false, 640, 480));
}

TEST(Perspective, CornersLandOnTheTargetCorners)
{
    ImagePtr frame(zkCreateImage(RIT_RGB, 200, 200));
    cv::Mat m = zkiAsMat(frame.get());
    const cv::Scalar colours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}};
    const cv::Point at[4] = {{50, 40}, {150, 60}, {160, 150}, {40, 140}};
    for (int i = 0; i < 4; ++i)
        cv::circle(m, at[i], 6, colours[i], cv::FILLED);
    // Canvas points lie half a pixel past OpenCV's, so the circle centre (50, 40) is the canvas
    // corner (50.5, 40.5).
    const __zk_point_f_ corners[4] = {{50.5f, 40.5f}, {150.5f, 60.5f}, {160.5f, 150.5f}, {40.5f, 140.5f}};
    ImagePtr target(zkCreateImage(RIT_RGB, 100, 100));
    ASSERT_TRUE(WarpQuadToImage(frame.get(), target.get(), corners));
    const cv::Mat t = zkiAsMat(target.get());
    // Each corner's colour must reach the matching corner of the 100 x 100 target, sampled one
    // pixel in; the tolerance of 60 allows for interpolation at the edge.
    const cv::Point expected[4] = {{1, 1}, {98, 1}, {98, 98}, {1, 98}};
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3b px = t.at<cv::Vec3b>(expected[i]);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(px[ch], colours[i][ch], 60) << "corner " << i;
    }
}

TEST(Perspective, WarpedBoardComesBackWithinAQuarterPixel)
{
    // a board upright in a 400 x 300 region, seen through a known homography
    const ImagePtr upright = DrawBoard(400, 300, 7, 5, 40, 40, 30);
    const std::vector<cv::Point2f> region = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    const std::vector<cv::Point2f> seen = {{120, 80}, {560, 110}, {600, 420}, {90, 380}};
    const cv::Mat h = cv::getPerspectiveTransform(region, seen);
    ImagePtr frame(zkCreateImage(RIT_GRAY, 700, 500));
    cv::Mat f = zkiAsMat(frame.get());
    cv::warpPerspective(zkiAsMat(upright.get()), f, h, f.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    // the canvas counts from pixel edges: an OpenCV point p is the canvas point p + 0.5
    __zk_point_f_ corners[4];
    for (int i = 0; i < 4; ++i) {
        // Each region corner is shifted into OpenCV coordinates, mapped through h, and shifted
        // back to canvas coordinates.
        std::vector<cv::Point2f> in{region[std::size_t(i)] - cv::Point2f(0.5f, 0.5f)}, out;
        cv::perspectiveTransform(in, out, h);
        corners[i] = {out[0].x + 0.5f, out[0].y + 0.5f};
    }
    // The requested output is 400 x 300, the size of the upright region, so corrected pixels line
    // up with the drawn board.
    const PerspectivePlan plan{400, 300, 0, 0};
    const ImagePtr corrected(CorrectPerspective(frame.get(), plan, corners));
    ASSERT_TRUE(corrected);
    const auto found = FindChessboard(corrected.get(), 7, 5);
    ASSERT_EQ(found.size(), 35u);
    double worst = 0.0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            const CalibPoint& p = found[std::size_t(r * 7 + c)];
            // Inner corner (c, r) of a board placed at (40, 30) with 40-pixel squares lies at (40
            // + 40(c + 1), 30 + 40(r + 1)), which is (80 + 40c, 70 + 40r).
            worst = std::max(worst, std::hypot(p.x - (80 + c * 40), p.y - (70 + r * 40)));
        }
    EXPECT_LT(worst, 0.25);
}

TEST(PlaneScale, TurnedAnisotropicBoardGivesItsScale)
{
    // board millimetres to pixels: 12 px/mm along the board's x, 14.4 along its y, turned -23 degrees
    const double a = -23.0 * M_PI / 180.0;
    const double m00 = 12 * std::cos(a), m01 = -14.4 * std::sin(a), m10 = 12 * std::sin(a), m11 = 14.4 * std::cos(a);
    const int columns = 8, rows = 6;
    const double pitch = 5.0;  // mm
    ImagePtr frame(zkCreateImage(RIT_GRAY, 1200, 1000));
    cv::Mat f = zkiAsMat(frame.get());
    f.setTo(255);
    const double tx = 300, ty = 420;
    // Starting r and c at -1 adds an outer ring, giving 9 x 7 squares, so all 8 x 6 inner corners
    // sit between squares.
    for (int r = -1; r < rows; ++r)
        for (int c = -1; c < columns; ++c) {
            if ((r + c) % 2 != 0)
                continue;
            std::vector<cv::Point> poly;
            for (auto [u, v] : {std::pair{c, r}, std::pair{c + 1, r}, std::pair{c + 1, r + 1}, std::pair{c, r + 1}}) {
                const double x = u * pitch, y = v * pitch;
                // Coordinates are scaled by 16 and drawn with shift 4, which places polygon
                // vertices to 1/16 pixel.
                poly.emplace_back(cv::Point(int(std::lround((tx + m00 * x + m01 * y) * 16)),
                                            int(std::lround((ty + m10 * x + m11 * y) * 16))));
            }
            cv::fillConvexPoly(f, poly, cv::Scalar(0), cv::LINE_AA, 4);
        }
    const double det = m00 * m11 - m01 * m10;
    // The inverse matrix maps an image pixel step to board millimetres, and the length of each
    // column is millimetres per pixel along image x and y. Unrotated, these would be 1/12 ≈ 0.0833
    // and 1/14.4 ≈ 0.0694.
    const double expectX = std::hypot(m11 / det, -m10 / det), expectY = std::hypot(-m01 / det, m00 / det);
    CUnitExchange exchange;
    ASSERT_TRUE(CalibratePlaneScale(frame.get(), columns, rows, pitch, &exchange));
    EXPECT_NEAR(exchange.GetScale(0) / expectX, 1.0, 0.001);
    EXPECT_NEAR(exchange.GetScale(1) / expectY, 1.0, 0.001);

    CUnitExchange untouched;
    const ImagePtr blank(zkCreateImage(RIT_GRAY, 200, 200));
    // A blank image holds no board, so calibration fails and leaves the default scale of 1.0.
    EXPECT_FALSE(CalibratePlaneScale(blank.get(), columns, rows, pitch, &untouched));
    EXPECT_EQ(untouched.GetScale(0), 1.0);
}

TEST(HandEye, NinePointsGiveTheAffine)
{
    // The coefficients are row-major. Image (100, 80) maps to robot x = 5 - 0.8 + 120 = 124.2 and
    // y = 1.2 + 3.84 - 35 = -29.96.
    const double affine[6] = {0.05, -0.01, 120.0, 0.012, 0.048, -35.0};
    auto robotOf = [&](CalibPoint p) {
        return CalibPoint{affine[0] * p.x + affine[1] * p.y + affine[2], affine[3] * p.x + affine[4] * p.y + affine[5]};
    };
    std::vector<CalibPoint> image, robot;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            image.push_back({100.0 + 400 * c, 80.0 + 300 * r});
            robot.push_back(robotOf(image.back()));
        }
    CRobotSpaceMap map;
    ASSERT_TRUE(FitRobotAffine(image, robot, &map));
    // This point is not among the nine fitted ones, so it checks that the fitted map generalises.
    const CalibPoint tenth{733.3, 211.7};
    const CalibPoint mapped = GetCoord(map, tenth, 1);
    EXPECT_NEAR(mapped.x, robotOf(tenth).x, 0.01);
    EXPECT_NEAR(mapped.y, robotOf(tenth).y, 0.01);

    CRobotSpaceMap other;
    std::vector<CalibPoint> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    // Collinear image points, or only two pairs, cannot fix all six coefficients; each failure
    // must leave the map uncalibrated.
    EXPECT_FALSE(FitRobotAffine(line, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, &other));
    EXPECT_FALSE(FitRobotAffine({{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, &other));
    EXPECT_FALSE(other.IsAffineCalibrated());
}

TEST(Lens, TooFewViewsChangeNothing)
{
    const ImagePtr board = DrawBoard(640, 480, 9, 6, 40, 100, 80);
    CLensDistortion lens;
    // Two copies of a single view are not enough, and the failure leaves lens uncalibrated.
    EXPECT_FALSE(CalibrateLens({board.get(), board.get()}, 9, 6, 5.0, &lens));
    EXPECT_FALSE(lens.IsCalibrated());
}

}  // namespace

TEST(Clarity, ASharpBoardMeasuresAboveItsBlurredCopy)
{
    ImagePtr sharp = DrawBoard(320, 240, 7, 5, 30, 20, 20, RIT_RGB);
    ImagePtr blurred(zkCloneImage(sharp.get()));
    cv::Mat b = zkiAsMat(blurred.get());
    cv::GaussianBlur(b, b, cv::Size(9, 9), 3.0);
    // A 9 x 9 blur with sigma 3 must cut clarity by more than a factor of 4. A freshly created
    // image and a null image both measure exactly 0.
    EXPECT_GT(ClarityOf(sharp.get()), 4 * ClarityOf(blurred.get()));
    const ImagePtr flat(zkCreateImage(RIT_GRAY, 64, 64));
    EXPECT_EQ(ClarityOf(flat.get()), 0.0);
    EXPECT_EQ(ClarityOf(nullptr), 0.0);
}
