// The sight body stream: a full sight round trip, process templates and the corrupt-body rules.
#include "CDiskHelper.h"
#include "CSightView.h"
#include "SightSamples.h"
#include "StreamLimits.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Saves the whole view into a fresh memory stream with the same two arguments (2, 3) that
// LoadBytes and the round-trip test pass to Load. A failed save is recorded as a test failure, but
// the bytes written so far are still returned.
std::vector<std::uint8_t> BodyBytes(CSightView& view)
{
    ZkMemoryStream s;
    EXPECT_TRUE(view.Save(&s, 2, 3));
    return s.Bytes();
}

// Serializes one element on its own with argument 0. ExpectSameLists compares these byte images,
// so a difference in any stored field shows up even where no getter exposes it.
std::vector<std::uint8_t> ElementBytes(CUCObj* element)
{
    ZkMemoryStream s;
    EXPECT_TRUE(element->Serialize(&s, 0));
    return s.Bytes();
}

// Both frames must be non-null and agree in type, width and height. Only then are zkiGetSize(a)
// data bytes of each compared.
bool SameFrame(ZkImage a, ZkImage b)
{
    return a && b && zkiGetImageType(a) == zkiGetImageType(b) && zkiGetWidth(a) == zkiGetWidth(b) &&
           zkiGetHeight(a) == zkiGetHeight(b) &&
           std::equal(zkiGetData(a), zkiGetData(a) + zkiGetSize(a), zkiGetData(b));
}

// Compares two element lists pair by pair, by position. The counts are checked first as an
// assertion, so a mismatch ends the comparison. Then it checks type, name, caption, client
// rectangle, visibility, line width, each parameter's value and text, the serialized bytes and the
// recalculated readings.
void ExpectSameLists(const SightElementList& a, const SightElementList& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const CUCObj& x = *a[i];
        const CUCObj& y = *b[i];
        EXPECT_EQ(x.GetSubclassType(), y.GetSubclassType());
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetCaption(), y.GetCaption());
        const __zk_rect r1 = x.GetClientRect(), r2 = y.GetClientRect();
        // The four edges are compared together, and the element's name is streamed into the
        // failure message so that a mismatch says which element it was.
        EXPECT_TRUE(r1.left == r2.left && r1.top == r2.top && r1.right == r2.right && r1.bottom == r2.bottom)
            << x.GetName();
        EXPECT_EQ(x.IsVisible(), y.IsVisible()) << x.GetName();
        EXPECT_EQ(x.GetLineWidth(), y.GetLineWidth()) << x.GetName();
        // Parameter indexes come from x's count alone. Both elements must answer GetParamInfo for
        // each index, or the assertion stops the comparison.
        for (int p = 0; p < x.GetParamCount(); ++p) {
            ZkParamInfo px, py;
            ASSERT_TRUE(x.GetParamInfo(p, &px) && y.GetParamInfo(p, &py));
            EXPECT_EQ(px.value, py.value) << x.GetName() << " " << px.key;
            EXPECT_EQ(px.text, py.text) << x.GetName() << " " << px.key;
        }
        EXPECT_EQ(ElementBytes(a[i].get()), ElementBytes(b[i].get())) << x.GetName();
        // the measuring elements' values are recalculated on load, to the same readings
        const ZkReadings* ra = const_cast<CUCObj&>(x).GetResult();
        const ZkReadings* rb = const_cast<CUCObj&>(y).GetResult();
        // The reading counts must match before readings are compared by index. Each reading's
        // numbers are compared, and its tag labels any failure.
        ASSERT_EQ(ra->Count(), rb->Count()) << x.GetName();
        for (int k = 0; k < ra->Count(); ++k)
            EXPECT_EQ(ra->At(k)->numbers, rb->At(k)->numbers) << x.GetName() << " " << ra->At(k)->tag;
    }
}

// A hand-written body, so single items can be made wrong.
struct BodyItems {
    // Sight name, written first after the object header. The corrupt-body cases replace it to test
    // renaming and the length limit.
    std::string name = "s";
    // Unit code. The "plain" case loads with 0, while the "unknown unit" case writes 8 and is
    // refused.
    int unit = 0;
    // Third of the four doubles written after the unit. The NaN and infinite cases put their value
    // here, and neither loads.
    double scaleX = 1.0;
    // When false, WriteBody leaves the robot map out entirely, so every later item is read in the
    // wrong place and the load fails.
    bool writeMap = true;
    // Written just after a zero. Setting it to 1 with no frame data after it makes the load fail.
    int frameFlag = 0;
    // Writes the measure list. The default writes a count of 0, and cases replace it to write bad
    // counts, an element of an unknown kind, or one real element through WriteOneMeasure.
    std::function<void(ZkStream*)> measures = [](ZkStream* s) { CDiskHelper::Write(s, 0); };
    // Number of extra tools written after the zero mark and tool counts. Each one is a really
    // serialized tool, yet a count of 1 is already refused.
    int spareCount = 0;
    // The single tool name stored in the compensation parameters, which have their own text limit,
    // kMaxCompensationTextBytes.
    std::string toolName = "blob1";
    // Compensation reference X; a NaN here is refused.
    double referenceX = 1.0;
};

// Lays the body out in a fixed order: header tag 609, name, unit, four doubles with scaleX third,
// robot map, a zero, the frame flag, measures, zero marks, zero tools, spare tools, compensation
// parameters, then the closing tag 609.
std::vector<std::uint8_t> WriteBody(const BodyItems& b)
{
    ZkMemoryStream s;
    CDiskHelper::BEGIN_OBJ_OUT(&s, 609);
    CDiskHelper::Write(&s, b.name);
    CDiskHelper::Write(&s, b.unit);
    CDiskHelper::Write(&s, 1.0);
    CDiskHelper::Write(&s, 1.0);
    CDiskHelper::Write(&s, b.scaleX);
    CDiskHelper::Write(&s, 1.0);
    // Only a default-constructed map is written, so the cases test whether the map is present, not
    // what it holds.
    if (b.writeMap)
        CRobotSpaceMap().Serialze(&s, 0);
    CDiskHelper::Write(&s, 0);
    CDiskHelper::Write(&s, b.frameFlag);
    b.measures(&s);
    CDiskHelper::Write(&s, 0);  // marks
    CDiskHelper::Write(&s, 0);  // tools
    CDiskHelper::Write(&s, b.spareCount);
    for (int i = 0; i < b.spareCount; ++i) {
        // Each spare tool is created in its own throwaway view, so making it leaves the body being
        // written untouched.
        CSightView other;
        CCaliber* tool = other.CreateTool(358, false);
        tool->Serialize(&s, 0);
    }
    // The compensation parameters carry only the items' tool name and referenceX; every other
    // field keeps its default.
    CCompensate2dParams comp;
    comp.toolNames = QStringList{QString::fromStdString(b.toolName)};
    comp.referenceX = b.referenceX;
    comp.Write(&s);
    CDiskHelper::END_OBJ_OUT(&s, 609);
    return s.Bytes();
}

bool LoadBytes(CSightView& view, const std::vector<std::uint8_t>& bytes, const QStringList& others = {})
{
    // Loads from a copy of `bytes` and passes `others` as the names of the other sights. The frame
    // handed back through the out parameter is destroyed at once, because these tests only look at
    // success, which is Load's result compared with 0.
    ZkMemoryStream s(bytes);
    ZkImage frame = nullptr;
    const bool ok = view.Load(&s, 2, 3, &frame, others) != 0;
    zkDestroyImage(frame);
    return ok;
}

void WriteOneMeasure(ZkStream* s, const std::string& name, int kind)
{
    // Builds a real element of the given kind inside a throwaway view. It then writes a measure
    // count of 1 followed by that element, so the body holds exactly one measure.
    CSightView other;
    CUCObj* e = CreateLineElement(kind);
    e->Create(&other, nullptr, 0, 0);
    other.AddMeasureElement(e, QString(), false);
    // The name is set after AddMeasureElement, which gives an element added with an empty name a
    // name of its own, so the stored name is exactly `name`.
    e->SetName(name);
    CDiskHelper::Write(s, 1);
    e->Serialize(s, 0);
}

}  // namespace

TEST(SightBody, EveryElementClassRoundTripsToTheSameStateAndBytes)
{
    // One round trip for each frame type. FillSampleSight is expected to give 31 measures, 8 marks
    // and 23 tools, so the elements of every class pass through both Save and Load.
    for (int frameType : {RIT_RGB, RIT_GRAY}) {
        CSightView original;
        original.SetName(QStringLiteral("sightA"));
        FillSampleSight(original, frameType, frameType);
        ASSERT_EQ(original.GetMeasureList().size(), 31u);
        ASSERT_EQ(original.GetMarkList().size(), 8u);
        ASSERT_EQ(original.GetToolList().size(), 23u);
        const std::vector<std::uint8_t> bytes = BodyBytes(original);

        CSightView loaded;
        loaded.SetViewType(-5, 0);
        ZkMemoryStream in(bytes);
        ZkImage frame = nullptr;
        // "other" is the only other sight name given, so "sightA" clashes with nothing and keeps
        // its name.
        ASSERT_TRUE(loaded.Load(&in, 2, 3, &frame, {QStringLiteral("other")}));
        // Load must read the body to its very last byte, leaving nothing Save wrote unread.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(loaded.GetName(), QStringLiteral("sightA"));
        EXPECT_TRUE(SameFrame(frame, original.GetCurFrame())) << "the caller gets a clone of the frame";
        EXPECT_TRUE(SameFrame(loaded.GetCurFrame(), original.GetCurFrame())) << "the view shows the frame";
        // The caller's frame and the view's frame are separate images, so destroying the caller's
        // copy on the next line leaves the view's frame intact.
        EXPECT_NE(frame, loaded.GetCurFrame());
        zkDestroyImage(frame);
        // Fixed values such as unit 1, refer length 3.5, mode 2 and referenceY -4.75 are expected
        // to come from FillSampleSight, so a field that loads as its default fails here.
        EXPECT_EQ(loaded.GetUnit(), 1);
        EXPECT_EQ(loaded.GetUE()->GetScale(0), original.GetUE()->GetScale(0));
        EXPECT_EQ(loaded.GetUE()->GetReferLength(), 3.5);
        EXPECT_TRUE(loaded.RobotMap() == original.RobotMap());
        const CCompensate2dParams& c = loaded.GetCompensation();
        EXPECT_EQ(c.mode, 2);
        EXPECT_EQ(c.note, QStringLiteral("补偿 note"));
        EXPECT_EQ(c.toolNames, original.GetCompensation().toolNames);
        EXPECT_EQ(c.referenceY, -4.75);
        EXPECT_TRUE(c.IsReferenceLearned());
        ExpectSameLists(original.GetMeasureList(), loaded.GetMeasureList());
        ExpectSameLists(original.GetMarkList(), loaded.GetMarkList());
        ExpectSameLists(original.GetToolList(), loaded.GetToolList());
        // Saving the loaded view must give the original bytes exactly, so Load may neither change
        // nor reorder any field.
        EXPECT_EQ(BodyBytes(loaded), bytes) << "re-written bytes are identical";
    }
}

TEST(SightBody, CorruptAndEdgeBodies)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case fills BodyItems by position: name, unit, scaleX, writeMap, frameFlag, measures,
    // spareCount, toolName, referenceX. A `{}` in the measures slot leaves that function empty.
    const struct {
        const char* what;
        BodyItems items;
        bool loads;
        const char* name;  // the sight's name afterwards, when it loads
    } cases[] = {
        {"plain", {}, true, "s"},
        {"name used by another sight", {"taken"}, true, "sight2"},
        {"name that is no identifier", {"bad name"}, true, "sight2"},
        {"kelvin sign", {"\xE2\x84\xAA" "bc1"}, true, "sight2"},
        {"name at its limit", {std::string(kMaxSightNameBytes, 'n')}, true, nullptr},
        {"name over its limit", {std::string(kMaxSightNameBytes + 1, 'n')}, false, nullptr},
        {"unknown unit", {"s", 8}, false, nullptr},
        {"NaN scale", {"s", 0, nan}, false, nullptr},
        {"infinite scale", {"s", 0, std::numeric_limits<double>::infinity()}, false, nullptr},
        {"no robot map", {"s", 0, 1.0, false}, false, nullptr},
        {"frame flag without frame", {"s", 0, 1.0, true, 1}, false, nullptr},
        {"element of an unknown kind",
         {"s", 0, 1.0, true, 0, [](ZkStream* s) { CDiskHelper::Write(s, 1); CDiskHelper::BEGIN_OBJ_OUT(s, 2500); }},
         false, nullptr},
        {"element count without elements", {"s", 0, 1.0, true, 0, [](ZkStream* s) { CDiskHelper::Write(s, 2000000000); }},
         false, nullptr},
        {"negative element count", {"s", 0, 1.0, true, 0, [](ZkStream* s) { CDiskHelper::Write(s, -1); }}, false,
         nullptr},
        {"element name that is no identifier",
         {"s", 0, 1.0, true, 0, [](ZkStream* s) { WriteOneMeasure(s, "ml 1", 2306); }}, false, nullptr},
        {"element name __x_y_move injection",
         {"s", 0, 1.0, true, 0, [](ZkStream* s) { WriteOneMeasure(s, "a=os.exit()", 2307); }}, false, nullptr},
        {"good element", {"s", 0, 1.0, true, 0, [](ZkStream* s) { WriteOneMeasure(s, "ml7", 2306); }}, true, "s"},
        {"spare element", {"s", 0, 1.0, true, 0, {}, 1}, false, nullptr},
        {"compensation name over its limit",
         {"s", 0, 1.0, true, 0, {}, 0, std::string(kMaxCompensationTextBytes + 1, 't')}, false, nullptr},
        {"compensation name at its limit",
         {"s", 0, 1.0, true, 0, {}, 0, std::string(kMaxCompensationTextBytes, 't')}, true, "s"},
        {"NaN reference", {"s", 0, 1.0, true, 0, {}, 0, "blob1", nan}, false, nullptr},
    };
    // The view is told that "taken" and "sight1" already exist. A name that clashes, is no
    // identifier, or is the kelvin case is expected to load as "sight2", which follows the listed
    // sight1.
    for (const auto& c : cases) {
        BodyItems items = c.items;
        // Calling an empty std::function throws std::bad_function_call, so an empty measures
        // writer is replaced by the zero-count writer before WriteBody runs.
        if (!items.measures)
            items.measures = [](ZkStream* s) { CDiskHelper::Write(s, 0); };
        CSightView view;
        EXPECT_EQ(LoadBytes(view, WriteBody(items), {QStringLiteral("taken"), QStringLiteral("sight1")}), c.loads)
            << c.what;
        // The name is compared only for cases that load and give one. "name at its limit" loads,
        // but its resulting name is not checked.
        if (c.loads && c.name) {
            EXPECT_EQ(view.GetName(), QString::fromUtf8(c.name)) << c.what;
        }
    }
}

TEST(SightBody, EveryTruncationFailsAndLeavesAnEmptyishSight)
{
    CSightView original;
    FillSampleSight(original, 3, RIT_GRAY, 16, 8);
    const std::vector<std::uint8_t> bytes = BodyBytes(original);
    // The step is 1 + n/64, so every prefix up to 63 bytes is tried. After that the steps grow: 2
    // at n=64, 3 at 128, 11 at 640. Since n stays below the full size, every load sees a body cut
    // short.
    for (std::size_t n = 0; n < bytes.size(); n += 1 + n / 64) {
        CSightView view;
        EXPECT_FALSE(LoadBytes(view, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(n)))) << n;
        // A failed load may leave partial state behind, but never more than 23 tools.
        EXPECT_LE(view.GetToolList().size(), 23u);
    }
}

TEST(SightBody, TemplatesAddToolsAndMarksWithoutTakingScalesOrFrames)
{
    CSightView source;
    // The source frame is 1280x1024 and the target frame 720x576, so the template's frame has
    // another size and must not replace the target's.
    ZkImage big = SampleFrame(RIT_RGB, 1280, 1024, 1);
    source.FeedFrame(big, 0);
    zkDestroyImage(big);
    CCaliber* blob = source.CreateTool(358, false);
    // The target creates its own first tool of this kind as well, so the template's blob1 loads
    // there as blob2 while its caption stays blob1.
    ASSERT_EQ(blob->GetName(), "blob1");
    CUCObj* mark = CreateMarkElement(-4095);
    mark->Create(&source, nullptr, 0, 0);
    source.AddMark(mark, QStringLiteral("mk"), false);
    // The source's scales and affine flag differ from the target's, so the checks below show what
    // a template brings over: the robot map flag comes across, but the scales stay the target's.
    source.GetUE()->SetScaleEx(0.5, 0.25);
    source.RobotMap().m_affineCalibrated = true;
    ZkMemoryStream tmpl;
    ASSERT_TRUE(source.SaveTemplate(&tmpl));

    CSightView target;
    ZkImage small = SampleFrame(RIT_RGB, 720, 576, 2);
    target.FeedFrame(small, 0);
    target.CreateTool(358, false);
    target.GetUE()->SetScaleEx(0.125, 0.125);
    ASSERT_TRUE(target.LoadTemplate(&tmpl));
    ASSERT_EQ(target.GetToolList().size(), 2u);
    EXPECT_EQ(target.GetToolList()[1]->GetName(), "blob2");
    EXPECT_EQ(target.GetToolList()[1]->GetCaption(), "blob1");
    ASSERT_EQ(target.GetMarkList().size(), 1u);
    EXPECT_EQ(target.GetMarkList()[0]->GetName(), source.GetMarkList()[0]->GetName());
    EXPECT_EQ(target.GetUE()->GetScale(0), 0.125) << "a template's scales never change the sight's";
    EXPECT_TRUE(target.RobotMap().IsAffineCalibrated());
    EXPECT_TRUE(SameFrame(target.GetCurFrame(), small)) << "a frame of another size is not taken";
    zkDestroyImage(small);

    // a template cut short adds nothing, robot map included
    CSightView cut;
    ZkImage frame = SampleFrame(RIT_RGB, 1280, 1024, 3);
    cut.FeedFrame(frame, 0);
    const std::vector<std::uint8_t> all = tmpl.Bytes();
    // With its last 3 bytes cut off, the template fails as a whole. No tools, no marks and no
    // affine flag arrive, and the frame fed earlier stays.
    ZkMemoryStream shortened(std::vector<std::uint8_t>(all.begin(), all.end() - 3));
    EXPECT_FALSE(cut.LoadTemplate(&shortened));
    EXPECT_TRUE(cut.GetToolList().empty());
    EXPECT_TRUE(cut.GetMarkList().empty());
    EXPECT_FALSE(cut.RobotMap().IsAffineCalibrated());
    EXPECT_TRUE(SameFrame(cut.GetCurFrame(), frame));
    // the same size and format: the frame is taken
    ZkMemoryStream again(all);
    EXPECT_TRUE(cut.LoadTemplate(&again));
    EXPECT_TRUE(SameFrame(cut.GetCurFrame(), source.GetCurFrame()));
    zkDestroyImage(frame);

    CSightView empty;
    ZkMemoryStream out;
    // SaveTemplate fails without a current frame, and Save fails when given a null stream.
    EXPECT_FALSE(empty.SaveTemplate(&out)) << "no frame, no template";
    EXPECT_FALSE(empty.Save(nullptr, 2, 3));
}
