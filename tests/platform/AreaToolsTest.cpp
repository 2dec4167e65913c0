// Blob, edge, line, circle, width, symmetry, colour, contour and feature tools over drawn scenes.
#include "CBlobExtractorKt.h"
#include "CCircleDetectKt.h"
#include "CColorBlobKt.h"
#include "CContourDefectKt.h"
#include "CCornerProbeKt.h"
#include "CEasyColorKt.h"
#include "CEdgeDistanceKt.h"
#include "CFeatureMatchKt.h"
#include "CLineDetectKt.h"
#include "CPartSpaceKt.h"
#include "CSymmetryCheckKt.h"
#include "ToolScenes.h"

#include <gtest/gtest.h>

namespace {

// Placed creates the tool, sets its client rectangle in image pixels, and hands ownership to the
// caller.
template <class Tool>
std::unique_ptr<Tool> Placed(int x, int y, int w, int h)
{
    auto tool = std::make_unique<Tool>();
    tool->Create(nullptr, "t", -1, -1);
    tool->SetClientRect(x, y, w, h);
    return tool;
}

// Box returns the rectangle's corners in order (x0,y0), (x1,y0), (x1,y1), (x0,y1), ready to be
// filled as a polygon.
std::vector<cv::Point2d> Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

}  // namespace

TEST(BlobTools, CountMeasureAndOrderObjectsLargestFirst)
{
    struct Disc {
        cv::Point2d c;
        double r;
    };
    struct Case {
        std::vector<Disc> discs;
        int minArea;
        int count;
    };
    // With min_area 20, all three discs count. In the second case the radius-3 disc has an area of
    // about 28, which is below 100, so only two count. With no discs, the inspection fails
    // (returns 0) and the count is 0.
    const Case cases[] = {
        {{{{100, 100}, 20}, {{250, 120}, 30}, {{180, 250}, 12}}, 20, 3},
        {{{{100, 100}, 20}, {{250, 120}, 30}, {{180, 250}, 3}}, 100, 2},  // the small one is below the limit
        {{}, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discs.size());
        std::vector<std::pair<std::vector<cv::Point2d>, cv::Scalar>> shapes;
        for (const Disc& d : c.discs)
            shapes.push_back({CirclePolygon(d.c, d.r), cv::Scalar::all(20)});
        // The discs are drawn dark (20) on a light background (220), and the scene is supersampled
        // so their edges are anti-aliased.
        OwnedImage image(Supersampled({400, 320}, cv::Scalar::all(220), shapes));
        auto blobHolder = Placed<CBlobExtractorKt>(40, 40, 320, 260);
    auto& blob = *blobHolder;
        const auto list = ReadingList(blob.GetResult());
        SetParam(blob, "min_area", c.minArea);
        EXPECT_EQ(ShotAndInspect(blob, image.image), c.count > 0 ? 1 : 0);
        ASSERT_EQ(blob.GetBlobCount(), c.count);
        EXPECT_EQ(Num(blob, "count"), c.count);
        EXPECT_EQ(ReadingList(blob.GetResult()), list);
        if (c.count == 0)
            continue;
        // The first reading belongs to the radius-30 disc at (250, 120), whose area is about
        // pi*900 = 2827; a 2% error is allowed.
        EXPECT_NEAR(Num(blob, "area"), CV_PI * 30 * 30, 0.02 * CV_PI * 900) << "largest first";
        EXPECT_NEAR(Num(blob, "center", 0), 250, 0.2);
        EXPECT_NEAR(Num(blob, "center", 1), 120, 0.2);
        // BoundBox centres are relative to the tool rectangle, so adding its left and top (40, 40)
        // gives 250 and 120. A half-extent ex of 30 is the radius, so the "box" readings span x
        // from 220 to 280.
        const __zk_box_2d_ box = blob.BoundBox(0);
        EXPECT_NEAR(box.cx + blob.GetCurRect().left, 250, 0.2) << "relative to the tool rectangle";
        EXPECT_NEAR(box.cy + blob.GetCurRect().top, 120, 0.2);
        EXPECT_NEAR(box.ex, 30, 1.0);
        EXPECT_NEAR(Num(blob, "box", 0), 220, 1.0);
        EXPECT_NEAR(Num(blob, "box", 2), 280, 1.0);
    }
}

TEST(BlobTools, OrientationIsTheMajorAxisInHalfATurn)
{
    for (double angle : {0.0, 30.0, 95.0, 179.0}) {
        SCOPED_TRACE(angle);
        cv::Mat m(300, 300, CV_8UC1, cv::Scalar::all(230));
        cv::ellipse(m, {{150.0f, 150.0f}, {120.0f, 40.0f}, float(angle)}, cv::Scalar::all(20), cv::FILLED, cv::LINE_AA);
        OwnedImage image(m);
        auto blobHolder = Placed<CBlobExtractorKt>(10, 10, 280, 280);
    auto& blob = *blobHolder;
        ASSERT_EQ(ShotAndInspect(blob, image.image), 1);
        const double got = Num(blob, "orientation");
        EXPECT_GE(got, 0.0);
        EXPECT_LT(got, 180.0);
        // Orientation lies in [0, 180), and std::remainder by 180 folds the wrap-around. For
        // example, angle 0 read as 179.6 gives remainder(179.6, 180) = -0.4, so the difference is
        // 0.4.
        const double diff = std::fabs(std::remainder(got - angle, 180.0));
        EXPECT_LT(diff, 1.0) << got;
        EXPECT_NEAR(blob.BoundBox(0).ex, 60, 1.5);
    }
}

TEST(BlobTools, ColourBlobsByHueRangeAcrossRed)
{
    // OpenCV scalars are in BGR order, so (30, 30, 220) is red and (90, 40, 230) is a red with
    // some blue.
    cv::Mat m(200, 300, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::circle(m, {60, 100}, 25, cv::Scalar(30, 30, 220), cv::FILLED);   // red
    cv::circle(m, {150, 100}, 20, cv::Scalar(40, 200, 40), cv::FILLED);  // green
    cv::circle(m, {240, 100}, 15, cv::Scalar(90, 40, 230), cv::FILLED);  // red leaning to magenta
    OwnedImage image(m);
    auto blobHolder = Placed<CColorBlobKt>(5, 5, 290, 190);
    auto& blob = *blobHolder;
    // A minimum of 330 with a maximum of 15 is a range that wraps through 0. It catches both reds
    // but not the green, and the first reading is the disc at x = 60.
    SetParam(blob, "hue_min", 330);
    SetParam(blob, "hue_max", 15);
    ASSERT_EQ(ShotAndInspect(blob, image.image), 1);
    EXPECT_EQ(blob.GetBlobCount(), 2);
    EXPECT_NEAR(Num(blob, "center", 0), 60, 0.5);
    // A range of 100 to 140 keeps only the green disc at x = 150.
    SetParam(blob, "hue_min", 100);
    SetParam(blob, "hue_max", 140);
    ASSERT_EQ(ShotAndInspect(blob, image.image), 1);
    EXPECT_EQ(blob.GetBlobCount(), 1);
    EXPECT_NEAR(Num(blob, "center", 0), 150, 0.5);
}

TEST(EdgeTools, DistancesLinesAndCirclesOnAntiAliasedEdges)
{
    // a dark bar from x = 150.3 to 250.8
    OwnedImage bar(Supersampled({400, 200}, cv::Scalar::all(220), {{Box(150.3, -10, 250.8, 210), cv::Scalar::all(30)}}));
    auto distanceHolder = Placed<CEdgeDistanceKt>(100, 60, 200, 60);
    auto& distance = *distanceHolder;
    ASSERT_EQ(ShotAndInspect(distance, bar.image), 1);
    EXPECT_NEAR(Num(distance, "distance"), 100.5, 0.2);
    EXPECT_NEAR(Num(distance, "edge1", 0), 150.3, 0.2);
    // A 50-pixel limit is below the 100.5 width, so the inspection fails while the reading is
    // kept.
    SetParam(distance, "max_distance", 50);
    EXPECT_EQ(ShotAndInspect(distance, bar.image), 0) << "outside its limits";
    EXPECT_NEAR(Num(distance, "distance"), 100.5, 0.2) << "the value stays to show why";

    // an edge y = 100.3 + tan(3 deg) (x - 200), dark below
    const double slope = std::tan(3.0 * CV_PI / 180.0);
    OwnedImage edge(Supersampled({400, 200}, cv::Scalar::all(220),
                                 {{{{-10, 100.3 - slope * 210}, {410, 100.3 + slope * 210}, {410, 210}, {-10, 210}},
                                   cv::Scalar::all(40)}}));
    auto lineHolder = Placed<CLineDetectKt>(60, 60, 280, 80);
    auto& line = *lineHolder;
    ASSERT_EQ(ShotAndInspect(line, edge.image), 1);
    const double x1 = Num(line, "line", 0), y1 = Num(line, "line", 1), x2 = Num(line, "line", 2), y2 = Num(line, "line", 3);
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}})
        EXPECT_NEAR(y, 100.3 + slope * (x - 200), 0.2);
    EXPECT_NEAR(Num(line, "direction"), 3.0, 0.1);
    EXPECT_LT(Num(line, "residual"), 0.2);

    // a dark disc at (200.4, 180.7) of radius 60.25
    OwnedImage disc(Supersampled({400, 360}, cv::Scalar::all(210), {{CirclePolygon({200.4, 180.7}, 60.25, 2880), cv::Scalar::all(30)}}));
    // This tool is placed by setting its four geometry values one at a time instead of a client
    // rectangle; the last call passes true.
    CCircleDetectKt circle;
    circle.Create(nullptr, "c", -1, -1);
    for (int i : {0, 1, 2, 3})
        circle.SetGeometryAt(i, std::vector<double>{198, 183, 40, 80}[std::size_t(i)], i == 3);
    ASSERT_EQ(ShotAndInspect(circle, disc.image), 1);
    EXPECT_NEAR(Num(circle, "center", 0), 200.4, 0.2);
    EXPECT_NEAR(Num(circle, "center", 1), 180.7, 0.2);
    EXPECT_NEAR(Num(circle, "radius"), 60.25, 0.2);
    // The third value of the "circle" reading equals the radius reading exactly.
    EXPECT_EQ(Num(circle, "circle", 2), Num(circle, "radius"));
    // A maximum radius of 50 is below the disc's 60.25, so the inspection fails.
    SetParam(circle, "max_radius", 50);
    EXPECT_EQ(ShotAndInspect(circle, disc.image), 0);
}

TEST(EdgeTools, TurnedRectangleTurnsItsScans)
{
    // the bar of the distance test turned by 30 degrees about (200, 100); the tool turned with it
    cv::Mat flat = Supersampled({400, 200}, cv::Scalar::all(220), {{Box(150.3, -100, 250.8, 300), cv::Scalar::all(30)}});
    // The bar is drawn tall (y from -100 to 300) so that after the 30-degree turn about (200, 100)
    // it still crosses the tool.
    OwnedImage turned(MovePart(flat, {200, 100}, 30.0, 0, 0));
    auto distanceHolder = Placed<CEdgeDistanceKt>(100, 80, 200, 40);
    auto& distance = *distanceHolder;
    // Unbias sits between BeginAlign and EndAlign, turning the tool's scans by 30 degrees about
    // the same point. The measured width then stays at 100.5.
    distance.BeginAlign();
    distance.Unbias(200, 100, 30.0);
    distance.EndAlign(0);
    ASSERT_EQ(ShotAndInspect(distance, turned.image), 1);
    EXPECT_NEAR(Num(distance, "distance"), 100.5, 0.3);
}

TEST(WidthTools, PartWidthsGapsAndSymmetry)
{
    OwnedImage bars(Supersampled({400, 120}, cv::Scalar::all(220),
                                 {{Box(50.5, -5, 90.5, 125), cv::Scalar::all(30)},
                                  {Box(120.25, -5, 180.25, 125), cv::Scalar::all(30)},
                                  {Box(230, -5, 250, 125), cv::Scalar::all(30)}}));
    auto partsHolder = Placed<CPartSpaceKt>(20, 30, 360, 60);
    auto& parts = *partsHolder;
    SetParam(parts, "parts", 3);
    ASSERT_EQ(ShotAndInspect(parts, bars.image), 1);
    EXPECT_EQ(Num(parts, "count"), 3);
    // The widths are 90.5 - 50.5 = 40, 180.25 - 120.25 = 60 and 250 - 230 = 20. The gaps are
    // 120.25 - 90.5 = 29.75 and 230 - 180.25 = 49.75.
    const double widths[] = {40, 60, 20}, spaces[] = {29.75, 49.75};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Num(parts, "width", i), widths[i], 0.3) << i;
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(Num(parts, "space", i), spaces[i], 0.3) << i;
    // Three parts are found when two are expected, so the inspection fails.
    SetParam(parts, "parts", 2);
    EXPECT_EQ(ShotAndInspect(parts, bars.image), 0);

    // a part 10 px right of the tool's centre line
    OwnedImage part(Supersampled({400, 120}, cv::Scalar::all(220), {{Box(160, -5, 260, 125), cv::Scalar::all(30)}}));
    // The tool spans x from 100 over 201 pixels, which puts its centre line at 200. The part
    // covers 160 to 260, so the left distance is 40, the right distance is 60, the asymmetry is 20
    // and the part's axis is at 210.
    auto symmetryHolder = Placed<CSymmetryCheckKt>(100, 30, 201, 60);
    auto& symmetry = *symmetryHolder;  // centre line at x = 200
    EXPECT_EQ(ShotAndInspect(symmetry, part.image), 0);
    EXPECT_NEAR(Num(symmetry, "dist_left"), 40.0, 0.3);
    EXPECT_NEAR(Num(symmetry, "dist_right"), 60.0, 0.3);
    EXPECT_NEAR(Num(symmetry, "asymmetry"), 20.0, 0.3);
    EXPECT_NEAR(Num(symmetry, "axis", 0), 210.0, 0.3);
    // A tolerance of 25 covers the asymmetry of 20, so the same image now passes.
    SetParam(symmetry, "tolerance", 25);
    EXPECT_EQ(ShotAndInspect(symmetry, part.image), 1);
}

TEST(ColourTool, NamesTaughtSwatches)
{
    const cv::Scalar swatches[] = {{40, 40, 210}, {40, 180, 40}, {200, 70, 30}, {30, 210, 230}};
    auto colourHolder = Placed<CEasyColorKt>(10, 10, 40, 40);
    auto& colour = *colourHolder;
    // Before any colour is taught, the inspection fails with error -3.
    SetParam(colour, "colors", 4);
    int error = 0;
    OwnedImage first(cv::Mat(60, 60, CV_8UC3, swatches[0]));
    EXPECT_EQ(ShotAndInspect(colour, first.image, &error), 0);
    EXPECT_EQ(error, -3);
    for (int i = 0; i < 4; ++i) {
        OwnedImage image(cv::Mat(60, 60, CV_8UC3, swatches[i]));
        // Colours are taught one per Learn call and numbered from 1, but the "index" reading
        // counts from 0.
        SetParam(colour, "teach_color", i + 1);
        ASSERT_EQ(colour.Learn(image.image, nullptr), 1);
    }
    for (int i = 0; i < 4; ++i) {
        // Each swatch is shifted by (6, -5, 4) in BGR order, so the first "color" reading, which
        // is red, reads the swatch's red plus 4.
        cv::Mat m(60, 60, CV_8UC3, swatches[i] + cv::Scalar(6, -5, 4));
        OwnedImage image(m);
        ASSERT_EQ(ShotAndInspect(colour, image.image), 1) << i;
        EXPECT_EQ(Num(colour, "index"), i);
        EXPECT_NEAR(Num(colour, "color", 0), swatches[i][2] + 4, 1);  // red first
        EXPECT_GT(Num(colour, "score"), 0.95);
    }
    // A single-channel grey image matches no taught colour and fails.
    OwnedImage grey(cv::Mat(60, 60, CV_8UC1, cv::Scalar::all(128)));
    EXPECT_EQ(ShotAndInspect(colour, grey.image), 0) << "grey is far from every taught colour";
}

TEST(ContourTool, FlagsAFivePixelNick)
{
    // The disc of radius 80 at (150, 150) reaches x = 230. The light rectangle from x = 225
    // therefore cuts a nick 5 pixels deep into its right edge.
    auto draw = [](bool nick) {
        cv::Mat m(300, 300, CV_8UC1, cv::Scalar::all(220));
        cv::circle(m, {150, 150}, 80, cv::Scalar::all(30), cv::FILLED, cv::LINE_AA);
        if (nick)
            cv::rectangle(m, cv::Rect(225, 145, 10, 10), cv::Scalar::all(220), cv::FILLED);
        return m;
    };
    auto contourHolder = Placed<CContourDefectKt>(30, 30, 240, 240);
    auto& contour = *contourHolder;
    OwnedImage good(draw(false)), bad(draw(true));
    int error = 0;
    // An untaught contour fails with error -3, just like the colour tool.
    EXPECT_EQ(ShotAndInspect(contour, good.image, &error), 0);
    EXPECT_EQ(error, -3);
    ASSERT_EQ(contour.Learn(good.image, nullptr), 1);
    // A good part turned by 20 degrees and shifted by (8, -6) still passes with a defect under 3.
    OwnedImage moved(MovePart(draw(false), {150, 150}, 20, 8, -6));
    EXPECT_EQ(ShotAndInspect(contour, moved.image), 1) << "a moved good part";
    EXPECT_LT(Num(contour, "defect"), 3.0);
    EXPECT_EQ(ShotAndInspect(contour, bad.image), 0);
    // The nicked part fails with one defect of about 5, found near x = 225.
    EXPECT_NEAR(Num(contour, "defect"), 5.0, 1.0);
    EXPECT_EQ(Num(contour, "count"), 1);
    EXPECT_NEAR(Num(contour, "position", 0), 225, 2.0);
}

TEST(PointTools, EdgePointsAndShapeClasses)
{
    cv::Mat square(200, 200, CV_8UC1, cv::Scalar::all(30));
    // The light square covers pixels 60 to 139, so its edges lie at 59.5 and 139.5. Each of the
    // ten points must fall within 1.5 of one of those lines.
    cv::rectangle(square, cv::Rect(60, 60, 80, 80), cv::Scalar::all(220), cv::FILLED);
    OwnedImage image(square);
    auto probeHolder = Placed<CCornerProbeKt>(20, 20, 160, 160);
    auto& probe = *probeHolder;
    SetParam(probe, "max_points", 10);
    ASSERT_EQ(ShotAndInspect(probe, image.image), 1);
    EXPECT_EQ(Num(probe, "count"), 10);
    for (std::size_t i = 0; i < 10; ++i) {
        const double x = Num(probe, "point", 2 * i), y = Num(probe, "point", 2 * i + 1);
        const double fromEdge = std::min({std::fabs(x - 59.5), std::fabs(x - 139.5), std::fabs(y - 59.5), std::fabs(y - 139.5)});
        EXPECT_LT(fromEdge, 1.5) << x << ", " << y;
    }
    // A flat image has no edges and fails.
    OwnedImage flat(cv::Mat(200, 200, CV_8UC1, cv::Scalar::all(100)));
    EXPECT_EQ(ShotAndInspect(probe, flat.image), 0);

    // Kind 0 is a disc of radius 50*scale and kind 1 is a 140x40 bar scaled about the centre. Both
    // are light on dark.
    auto shapes = [](int kind, double scale) {
        cv::Mat m(200, 200, CV_8UC1, cv::Scalar::all(30));
        if (kind == 0)
            cv::circle(m, {100, 100}, int(50 * scale), cv::Scalar::all(220), cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(m, cv::Rect(int(100 - 70 * scale), int(100 - 20 * scale), int(140 * scale), int(40 * scale)),
                          cv::Scalar::all(220), cv::FILLED);
        return m;
    };
    CFeatureMatchKt classes;
    classes.Create(nullptr, "f", -1, -1);
    classes.SetClientRect(10, 10, 180, 180);
    for (int k = 0; k < 2; ++k) {
        // Classes are taught numbered from 1, while the "class" reading reports k from 0. The
        // shapes are checked at 0.8 of the taught size.
        SetParam(classes, "teach_class", k + 1);
        OwnedImage taught(shapes(k, 1.0));
        ASSERT_EQ(classes.Learn(taught.image, nullptr), 1);
    }
    for (int k = 0; k < 2; ++k) {
        OwnedImage other(shapes(k, 0.8));
        ASSERT_EQ(ShotAndInspect(classes, other.image), 1) << k << " score " << Num(classes, "score");
        EXPECT_EQ(Num(classes, "class"), k) << "the class holds at another size";
    }
}
