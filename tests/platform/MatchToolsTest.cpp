// The correlation tools (614-617, 620) and the edge matchers (618, 621, 622) over drawn parts.
#include "CDualDetectKt.h"
#include "CEdgeFitKt.h"
#include "CLocaterE1Kt.h"
#include "CMultiDetectKt.h"
#include "CPatternFinderKt.h"
#include "CPatternLocaterKt.h"
#include "CShapeMatchKt.h"
#include "CTraceMatchKt.h"
#include "CorrelationMatcher.h"
#include "ToolScenes.h"

#include <gtest/gtest.h>

namespace {

// Centre of the drawn part. MovePart turns the scene about it, and MovedPoint predicts where a
// point lands.
const cv::Point2d kPivot(200, 200);

// A 400 × 400 background at grey 70 with the textured part drawn at kPivot; most tests teach and
// move this same scene.
cv::Mat PartScene()
{
    cv::Mat scene(400, 400, CV_8UC1, cv::Scalar::all(70));
    DrawTexturedPart(scene, kPivot);
    return scene;
}

// A tool whose search area is (72, 72) to (328, 328) and whose frame is the 128-pixel square in its middle.
template <class Tool>
std::unique_ptr<Tool> Placed()
{
    auto tool = std::make_unique<Tool>();
    tool->Create(nullptr, "t", -1, -1);
    tool->SetClientRect(72, 72, 256, 256);
    return tool;
}

// Midpoint of the left/right and top/bottom edges, keeping the half pixel.
cv::Point2d FrameCentre(const CUCObj& tool)
{
    const __zk_rect r = tool.GetClientRect();
    return {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
}

}  // namespace

TEST(CorrelationTools, LocateTurnedAndShiftedPartsToSubPixel)
{
    const cv::Mat scene = PartScene();
    struct Case {
        int kind;
        double angle, dx, dy;
    };
    // The 616 cases stay within ±15°, the range the locator keeps to below; the 620 cases reach
    // 90° and -135.4°.
    const Case cases[] = {{616, 0, 0, 0},      {616, 5.2, 12.3, -7.6}, {616, -9.7, -20.45, 15.2}, {616, 14.0, 3.7, 2.2},
                          {620, 90.0, 4.4, -3.3}, {620, -135.4, -10.6, 8.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.angle << " deg, " << c.dx << ", " << c.dy);
        std::unique_ptr<CPatternLocater> tool;
        if (c.kind == 616)
            tool = Placed<CPatternLocaterKt>();
        else
            tool = Placed<CLocaterE1Kt>();
        // The reading list taken before learning must equal the one after inspecting, so neither
        // step may add or remove readings.
        const auto before = ReadingList(tool->GetResult());
        OwnedImage taught(scene);
        ASSERT_EQ(tool->Learn(taught.image, nullptr), 1);
        OwnedImage moved(MovePart(scene, kPivot, c.angle, c.dx, c.dy));
        int error = 0;
        ASSERT_EQ(ShotAndInspect(*tool, moved.image, &error), 1) << error;
        // The expected centre is the frame centre carried by the same turn and shift as the part.
        const cv::Point2d want = MovedPoint(FrameCentre(*tool), kPivot, c.angle, c.dx, c.dy);
        EXPECT_NEAR(Num(*tool, "center", 0), want.x, 0.2);
        EXPECT_NEAR(Num(*tool, "center", 1), want.y, 0.2);
        EXPECT_NEAR(Num(*tool, "rotation"), c.angle, 0.3);
        EXPECT_GT(Num(*tool, "score"), 0.9);
        // GetCenter(1) and GetPatternFreedom must agree with the numeric readings. angle starts at
        // 99, so an output left unwritten fails the check.
        const __zk_point_f_ centre = tool->GetCenter(1);
        EXPECT_NEAR(centre.x, want.x, 0.2);
        float angle = 99.0f;
        tool->GetPatternFreedom(nullptr, nullptr, nullptr, &angle);
        EXPECT_NEAR(angle, c.angle, 0.3);
        EXPECT_EQ(ReadingList(tool->GetResult()), before);
    }
}

namespace {

// A photographed scene, drawn 4 times finer: a natural texture (fractal noise) of `texture` grey
// levels under an optional part (a plate with a hole, a pocket and print) centred on `centre`.
// Shoot() moves it, averages it down, blurs it (sigma 1), lights it unevenly and adds noise.
class PhotoScene {
public:
    // Each photo pixel covers a 4 × 4 block of the fine drawing.
    static constexpr int kFine = 4;

    PhotoScene(cv::Size size, cv::Point2d centre, double texture, bool part, unsigned seed)
        : m_size(size), m_centre(centre)
    {
        const cv::Size fine(size.width * kFine, size.height * kFine);
        cv::RNG rng(seed);
        cv::Mat sum(fine, CV_32F, cv::Scalar::all(0));
        double amplitude = 1.0;
        // Octaves with cell sizes 64, 32, 16, 8, 4 and 2, each weighted 0.6 times the one before,
        // are summed into fractal noise.
        for (int cell = 64; cell >= 2; cell /= 2, amplitude *= 0.6) {
            // The three extra cells make the upscaled grid cover the frame even after its first
            // cell is skipped. Cropping from one cell in keeps the resize's border row and column
            // out of the texture.
            cv::Mat coarse(fine.height / cell + 3, fine.width / cell + 3, CV_32F), up;
            rng.fill(coarse, cv::RNG::NORMAL, 0, 1);
            cv::resize(coarse, up, cv::Size(coarse.cols * cell, coarse.rows * cell), 0, 0, cv::INTER_CUBIC);
            sum += amplitude * up(cv::Rect(cell, cell, fine.width, fine.height));
        }
        cv::Scalar mean, deviation;
        cv::meanStdDev(sum, mean, deviation);
        // Rescales the noise to zero mean and standard deviation `texture`, then centres it on
        // grey 80.
        m_fine = (sum - mean[0]) * (texture / deviation[0]) + 80.0;
        if (!part)
            return;
        const auto at = [&](double x, double y) {
            // Photo pixel x spans fine columns 4x to 4x+3, whose middle is 4x+1.5; this lambda
            // maps a part-relative offset there.
            return cv::Point(int((centre.x + x) * kFine + 1.5), int((centre.y + y) * kFine + 1.5));
        };
        // The shapes are drawn as a float layer of offsets (plate +110; hole, pocket and print
        // negative) and added to the texture, so the texture shows through the part.
        cv::Mat shapes(fine, CV_32F, cv::Scalar::all(0));
        cv::rectangle(shapes, at(-50, -34), at(45, 30), cv::Scalar::all(110), cv::FILLED, cv::LINE_AA);
        cv::circle(shapes, at(-20, -8), 15 * kFine, cv::Scalar::all(-100), cv::FILLED, cv::LINE_AA);
        cv::rectangle(shapes, at(10, -26), at(35, 5), cv::Scalar::all(-50), cv::FILLED, cv::LINE_AA);
        cv::putText(shapes, "Q7", at(8, 26), cv::FONT_HERSHEY_SIMPLEX, 0.6 * kFine, cv::Scalar::all(-100), 2 * kFine,
                    cv::LINE_AA);
        m_fine += shapes;
    }

    /// The scene turned by `angle` degrees about its centre and moved by (dx, dy), as a grey photo.
    cv::Mat Shoot(double angle, double dx, double dy, double noise, unsigned seed) const
    {
        // a pixel's centre (x, y) sits at (x * 4 + 1.5, y * 4 + 1.5) in the fine drawing
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(m_centre.x * kFine + 1.5), float(m_centre.y * kFine + 1.5)),
                                            -angle, 1.0);
        // Shifts are scaled to fine pixels: a move of 0.3 photo pixels becomes 1.2 fine pixels.
        m.at<double>(0, 2) += dx * kFine;
        m.at<double>(1, 2) += dy * kFine;
        cv::Mat moved, photo;
        cv::warpAffine(m_fine, moved, m, m_fine.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT);
        // INTER_AREA averages each 4 × 4 fine block into one photo pixel, so shifts below a pixel
        // survive as grey levels.
        cv::resize(moved, photo, m_size, 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(photo, photo, cv::Size(), 1.0);
        for (int y = 0; y < photo.rows; ++y) {  // light falling off to one side, a brighter spot
            float* row = photo.ptr<float>(y);
            for (int x = 0; x < photo.cols; ++x) {
                const double u = double(x) / photo.cols, v = double(y) / photo.rows;
                // Gain runs from 0.85 at the left edge up to 1.1 at the right, plus up to 0.1 near
                // (0.3, 0.6). At that spot, for example, it is 0.85 + 0.075 + 0.1 = 1.025.
                row[x] *= float(0.85 + 0.25 * u + 0.1 * std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) / 0.08));
            }
        }
        cv::Mat grain(photo.size(), CV_32F);
        // The same seed gives the same grain, so each photo can be reproduced.
        cv::RNG(seed).fill(grain, cv::RNG::NORMAL, 0, noise);
        photo += grain;
        cv::Mat out;
        // convertTo rounds and clamps to 0–255, so heavy noise saturates instead of wrapping.
        photo.convertTo(out, CV_8U);
        return out;
    }

    cv::Point2d Centre() const { return m_centre; }

private:
    cv::Size m_size;
    cv::Point2d m_centre;
    // Float drawing at 4× scale: the texture, plus the part when asked for.
    cv::Mat m_fine;
};

// The frame's centre found by matchTemplate over the whole frame, with parabolas through the scores.
cv::Point2d PlainMatch(const cv::Mat& search, const cv::Mat& pattern)
{
    cv::Mat r;
    cv::matchTemplate(search, pattern, r, cv::TM_CCOEFF_NORMED);
    cv::Point at;
    cv::minMaxLoc(r, nullptr, nullptr, nullptr, &at);
    // Fits a parabola through the scores at peak-1, peak and peak+1 and returns the vertex offset.
    // For example, l = 0.8, c = 1.0, r = 0.9 gives 0.5 × (-0.1) / (-0.3) ≈ +0.17. The neighbour
    // reads need the peak off the result's border.
    const auto peak = [](double l, double c, double rr) { return 0.5 * (l - rr) / (l - 2 * c + rr); };
    const double ox = peak(r.at<float>(at.y, at.x - 1), r.at<float>(at), r.at<float>(at.y, at.x + 1));
    const double oy = peak(r.at<float>(at.y - 1, at.x), r.at<float>(at), r.at<float>(at.y + 1, at.x));
    // Top-left plus (size - 1) / 2 turns the match into a centre, in the same convention as
    // frameCentre below. For a width of 128 that adds 63.5.
    return {at.x + ox + (pattern.cols - 1) / 2.0, at.y + oy + (pattern.rows - 1) / 2.0};
}

}  // namespace

// Photographed parts moved by fractions of a pixel: the locators read no turn where there is none
// and place the frame as well as matchTemplate on the whole frame does, square or not; turned parts
// they follow to a tenth of a degree and 0.15 pixel.
TEST(CorrelationTools, LocatePhotographedPartsMovedByFractions)
{
    const cv::Size size(320, 320);
    const cv::Point2d centre(160, 160);
    const cv::Rect area(32, 32, 256, 256);
    struct Move {
        double angle, dx, dy;
    };
    const Move moves[] = {{0, 0.3, 0.45}, {0, 0.45, -0.7}, {0, -0.7, 1.5}, {0, 1.5, 0.3}, {7.3, 0.45, -0.7},
                          {-11.6, -0.7, 1.5}, {63.5, 1.5, 0.3}};
    // The part pass uses texture 10 and seed 7; the texture-only pass uses texture 12 and seed 8.
    for (const bool part : {true, false}) {
        // the weak texture alone shows the place; the turn it reads is left to the part
        const PhotoScene scene(size, centre, part ? 10.0 : 12.0, part, part ? 7 : 8);
        for (const double noise : {6.0, 20.0}) {
            if (!part && noise > 10)
                continue;  // weak texture under heavy noise: matchTemplate itself is lost
            // The taught photo is unmoved, with grain from seed 1.
            const cv::Mat taught = scene.Shoot(0, 0, 0, noise, 1);
            for (const cv::Size frame : {cv::Size(128, 128), cv::Size(128, 80)}) {
                // The frame is centred on the scene. For 128 × 80 it spans x 96–223 and y 120–199,
                // so frameCentre is (159.5, 159.5).
                const cv::Rect frameRect(int(centre.x) - frame.width / 2, int(centre.y) - frame.height / 2, frame.width,
                                         frame.height);
                const cv::Point2d frameCentre(frameRect.x + (frame.width - 1) / 2.0, frameRect.y + (frame.height - 1) / 2.0);
                // Right and bottom are inclusive: 128 × 128 gives {96, 96, 223, 223}.
                const __zk_rect learnRect{frameRect.x, frameRect.y, frameRect.x + frame.width - 1,
                                          frameRect.y + frame.height - 1};
                OwnedImage taughtImage(taught);
                for (const int kind : {616, 620}) {
                    std::unique_ptr<CPatternLocater> tool;
                    if (kind == 616)
                        tool = std::make_unique<CPatternLocaterKt>();
                    else
                        tool = std::make_unique<CLocaterE1Kt>();
                    tool->Create(nullptr, "t", -1, -1);
                    tool->SetClientRect(area.x, area.y, area.width, area.height);
                    SetParam(*tool, "min_score", 0.3);
                    ASSERT_EQ(tool->Learn(taughtImage.image, &learnRect), 1);
                    for (const Move& m : moves) {
                        // 616 skips turns beyond 15°, outside the range it keeps to.
                        if (kind == 616 && std::fabs(m.angle) > 15)
                            continue;
                        SCOPED_TRACE(testing::Message() << (part ? "part" : "texture") << ", noise " << noise << ", "
                                                        << frame.width << "x" << frame.height << ", " << kind << " at "
                                                        << m.angle << " deg, " << m.dx << ", " << m.dy);
                        // Grain seeds differ from the taught photo's seed 1: dx 0.3 → 113, 0.45 →
                        // 114, -0.7 → 103, 1.5 → 125. Moves with the same dx share a seed.
                        const cv::Mat photo = scene.Shoot(m.angle, m.dx, m.dy, noise, 100 + unsigned(m.dx * 10 + 10));
                        OwnedImage image(photo);
                        int error = 0;
                        ASSERT_EQ(ShotAndInspect(*tool, image.image, &error), 1) << error;
                        const cv::Point2d want = MovedPoint(frameCentre, centre, m.angle, m.dx, m.dy);
                        const cv::Point2d found(Num(*tool, "center", 0), Num(*tool, "center", 1));
                        // An unturned move has no fixed bound: the locator may be off by at most
                        // the plain match's error plus 0.05 pixel.
                        if (m.angle == 0) {
                            const cv::Point2d plain =
                                PlainMatch(photo(area), taught(frameRect)) + cv::Point2d(area.x, area.y);
                            EXPECT_LE(cv::norm(found - want), cv::norm(plain - want) + 0.05);
                        } else {
                            EXPECT_LE(cv::norm(found - want), 0.15);
                        }
                        if (part) {  // a turned part within a tenth of a degree, an unturned one half that
                            EXPECT_NEAR(Num(*tool, "rotation"), m.angle, m.angle == 0 ? 0.05 : 0.1);
                        }
                    }
                }
            }
        }
    }
}

TEST(CorrelationTools, LocatorKeepsToItsAngleRangeAndFailsHonestly)
{
    const cv::Mat scene = PartScene();
    auto tool = Placed<CPatternLocaterKt>();
    OwnedImage taught(scene);
    int error = 0;
    // Inspecting before any Learn fails with error -3.
    EXPECT_EQ(ShotAndInspect(*tool, taught.image, &error), 0);
    EXPECT_EQ(error, -3) << "not learned";
    // Shot stores the image; Learn with no image and no rectangle then learns from that stored
    // shot.
    tool->Shot(taught.image);
    ASSERT_EQ(tool->Learn(nullptr, nullptr), 1) << "learns from the last shot where it stands";
    OwnedImage turned(MovePart(scene, kPivot, 40.0, 0, 0));
    EXPECT_EQ(ShotAndInspect(*tool, turned.image, &error), 0) << "40 degrees lies outside +-15";
    EXPECT_EQ(error, 0);
    // A failed inspection leaves the score at 0.
    EXPECT_EQ(tool->GetResult()->Number("score"), 0.0);
    OwnedImage blank(cv::Mat(400, 400, CV_8UC1, cv::Scalar::all(70)));
    EXPECT_EQ(ShotAndInspect(*tool, blank.image, &error), 0);
    // Moves the search area past the 400-pixel-wide image, which gives error -2.
    tool->Move(500, 0);
    EXPECT_EQ(ShotAndInspect(*tool, taught.image, &error), 0);
    EXPECT_EQ(error, -2) << "a search area wholly off the image";
}

TEST(CorrelationTools, FinderReportsEveryCopyRelativeToItsRectangle)
{
    cv::Mat scene(400, 600, CV_8UC1, cv::Scalar::all(70));
    DrawTexturedPart(scene, {150, 200});
    DrawTexturedPart(scene, {430, 180});
    auto tool = std::make_unique<CPatternFinderKt>();
    tool->Create(nullptr, "f", -1, -1);
    // The area spans x 22–277 and y 72–327, whose centre (149.5, 199.5) sits on the first copy.
    tool->SetClientRect(22, 72, 256, 256);  // frame over the first copy
    OwnedImage image(scene);
    ASSERT_EQ(tool->Learn(image.image, nullptr), 1);
    // After learning, the area widens to the whole image so both copies are searched.
    tool->SetClientRect(0, 0, 600, 400);
    SetParam(*tool, "max_matches", 5);
    ASSERT_EQ(ShotAndInspect(*tool, image.image), 1);
    ASSERT_EQ(tool->GetResultCount(), 2);
    EXPECT_EQ(Num(*tool, "count"), 2);
    const __zk_rect r = tool->GetCurRect();
    // Match x is relative to the current rectangle, so r.left is added. The order of matches is
    // not fixed, hence the sort.
    std::vector<double> xs = {r.left + tool->GetMatchResult(0).x, r.left + tool->GetMatchResult(1).x};
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 149.5, 1.0);
    EXPECT_NEAR(xs[1], 429.5, 1.0);
    EXPECT_EQ(tool->GetResult()->ElementCount("center"), 2);
}

TEST(StateTools, TaughtStatesAreToldApartByAMargin)
{
    // State 0 draws a circle, 1 a square, 2 a thick diagonal line; any other value leaves the
    // background blank.
    const auto draw = [](int state) {
        cv::Mat m(300, 300, CV_8UC1, cv::Scalar::all(60));
        if (state == 0)
            cv::circle(m, {150, 150}, 40, cv::Scalar::all(210), cv::FILLED, cv::LINE_AA);
        if (state == 1)
            cv::rectangle(m, {110, 110}, {190, 190}, cv::Scalar::all(210), cv::FILLED, cv::LINE_AA);
        if (state == 2)
            cv::line(m, {100, 100}, {200, 200}, cv::Scalar::all(210), 12, cv::LINE_AA);
        return m;
    };
    for (int kind : {614, 617}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CUCObj> tool;
        if (kind == 614)
            tool = std::make_unique<CDualDetectKt>();
        else
            tool = std::make_unique<CMultiDetectKt>();
        tool->Create(nullptr, "s", -1, -1);
        tool->SetClientRect(50, 50, 200, 200);
        // Learn is reached through CVisionTool<CMatchCal>; the cast result is used unchecked.
        auto* learner = dynamic_cast<CVisionTool<CMatchCal>*>(tool.get());
        const int states = kind == 614 ? 2 : 3;
        for (int s = 0; s < states; ++s) {
            // teach_state counts from 0 for 614 and from 1 for 617, while the "state" reading is
            // 0-based for both.
            SetParam(*tool, "teach_state", kind == 614 ? s : s + 1);
            OwnedImage image(draw(s));
            ASSERT_EQ(learner->Learn(image.image, nullptr), 1);
        }
        for (int s = 0; s < states; ++s) {
            OwnedImage image(draw(s));
            EXPECT_EQ(ShotAndInspect(*tool, image.image), 1) << s;
            EXPECT_EQ(Num(*tool, "state"), s);
            // One score per taught state.
            EXPECT_EQ(tool->GetResult()->ElementCount("scores"), states);
        }
        // draw(9) is blank: no taught state matches, so inspection returns 0 and the state reads
        // -1.
        OwnedImage none(draw(9));
        EXPECT_EQ(ShotAndInspect(*tool, none.image), 0);
        EXPECT_EQ(Num(*tool, "state"), -1);
    }
}

TEST(EdgeMatchers, FindTheTaughtEdgesTurnedShiftedAndTraced)
{
    const cv::Mat scene = PartScene();
    OwnedImage taught(scene);
    {
        CShapeMatchKt shape;
        shape.Create(nullptr, "m", -1, -1);
        shape.SetClientRect(72, 72, 256, 256);
        ASSERT_EQ(shape.Learn(taught.image, nullptr), 1);
        // Tolerances here are 1 pixel and 1°, looser than the correlation tools' 0.2 pixel and
        // 0.3°.
        OwnedImage moved(MovePart(scene, kPivot, 12.0, 6.5, -4.25));
        ASSERT_EQ(ShotAndInspect(shape, moved.image), 1);
        const cv::Point2d want = MovedPoint(FrameCentre(shape), kPivot, 12.0, 6.5, -4.25);
        EXPECT_NEAR(Num(shape, "center", 0), want.x, 1.0);
        EXPECT_NEAR(Num(shape, "center", 1), want.y, 1.0);
        EXPECT_NEAR(Num(shape, "rotation"), 12.0, 1.0);
    }
    CEdgeFitKt fit;
    CTraceMatchKt trace;
    // Both tools learn the same frame over the unmoved scene.
    for (CVisionTool<CMatchCal>* tool : std::initializer_list<CVisionTool<CMatchCal>*>{&fit, &trace}) {
        tool->Create(nullptr, "e", -1, -1);
        tool->SetClientRect(72, 72, 256, 256);
        ASSERT_EQ(tool->Learn(taught.image, nullptr), 1);
    }
    OwnedImage shifted(MovePart(scene, kPivot, 0, 9.0, 7.0));
    ASSERT_EQ(ShotAndInspect(fit, shifted.image), 1);
    EXPECT_NEAR(Num(fit, "center", 0), FrameCentre(fit).x + 9.0, 1.0);
    EXPECT_NEAR(Num(fit, "center", 1), FrameCentre(fit).y + 7.0, 1.0);

    // The first inspection sets the last find. A (4, -3) shift is 5 pixels, within trace_range 6,
    // so "lost" stays 0. The (-40, 35) shift lies beyond it, so the part is found over the whole
    // area and "lost" reads 1.
    SetParam(trace, "trace_range", 6);
    SetParam(trace, "min_score", 0.8);
    ASSERT_EQ(ShotAndInspect(trace, taught.image), 1);
    EXPECT_EQ(Num(trace, "lost"), 0);
    OwnedImage near(MovePart(scene, kPivot, 0, 4.0, -3.0));
    ASSERT_EQ(ShotAndInspect(trace, near.image), 1);
    EXPECT_EQ(Num(trace, "lost"), 0) << "found near its last find";
    OwnedImage far(MovePart(scene, kPivot, 0, -40.0, 35.0));
    ASSERT_EQ(ShotAndInspect(trace, far.image), 1) << "found again over the whole area";
    EXPECT_EQ(Num(trace, "lost"), 1);
    EXPECT_NEAR(Num(trace, "center", 0), FrameCentre(trace).x - 40.0, 1.0);
}

// The matcher's own correlation against OpenCV's: wide and narrow grids, flat windows, a flat pattern.
TEST(CorrelateNear, AgreesWithMatchTemplate)
{
    cv::Mat image(300, 300, CV_8UC1);
    cv::randu(image, 0, 256);
    cv::GaussianBlur(image, image, {5, 5}, 1.5);
    image(cv::Rect(200, 200, 60, 60)).setTo(90);  // flat: matchTemplate's guard scores it 0
    struct Case {
        cv::Rect window, pattern;
    };
    const Case cases[] = {
        {{10, 10, 128, 128}, {40, 50, 13, 13}},      // a coarse level: many places
        {{60, 60, 108, 108}, {20, 30, 104, 104}},    // a refinement probe: 5 x 5 places
        {{100, 90, 31, 29}, {5, 7, 27, 27}},         // narrow and unequal
        {{190, 190, 80, 80}, {0, 0, 17, 17}},        // windows over the flat patch
        {{0, 0, 300, 300}, {40, 40, 200, 200}},      // too much work: OpenCV itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width);
        // The window stays a view into the image; the pattern is cloned.
        const cv::Mat window = image(c.window), pattern = image(c.pattern).clone();
        cv::Mat ours, theirs;
        CorrelateNear(window, pattern, &ours);
        cv::matchTemplate(window, pattern, theirs, cv::TM_CCOEFF_NORMED);
        // Both results must be (W - w + 1) × (H - h + 1); the first case gives 116 × 116.
        ASSERT_EQ(ours.size(), theirs.size());
        double worst = 0;
        cv::minMaxLoc(cv::abs(ours - theirs), nullptr, &worst);
        // The largest absolute difference must stay under 2e-4.
        EXPECT_LT(worst, 2e-4);
    }
    cv::Mat flat(20, 20, CV_8UC1, cv::Scalar::all(7)), result;
    CorrelateNear(image(cv::Rect(0, 0, 40, 40)), flat, &result);
    // A 20 × 20 pattern of constant 7 must score exactly 1.0 at every place.
    EXPECT_EQ(cv::countNonZero(result != 1.0f), 0) << "a flat pattern scores 1 everywhere, as OpenCV has it";
}
