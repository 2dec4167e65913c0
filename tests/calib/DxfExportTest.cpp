// DXF drawings of measuring elements, read back by ezdxf: entities, layers, the y flip, arcs,
// polylines of both versions, the export's path rules and a write that fails part way.
#include "DxfExport.h"

#include "AngleElements.h"
#include "AreaElements.h"
#include "CSightView.h"
#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "LineElements.h"
#include "SeamDoubles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// Canvas height that the writer flips y against: a canvas y becomes kHeight - y in the drawing, so
// the point at (15, 25) reads back at (15, 455), and the arc's canvas sweep 30..90 reads back as
// 270..330 because the flip mirrors angles.
constexpr int kHeight = 480;

// Runs the dump script on a written file and returns whatever it printed; a nonzero exit is
// recorded as a failure, but the output is still returned so the caller's own checks can show it.
std::string DumpDxf(const std::string& path)
{
    ChildProcess python({"/usr/bin/python3", DXF_DUMP_SCRIPT, path});
    std::string out = python.Output();
    EXPECT_EQ(python.Wait(), 0) << out;
    return out;
}

// Lines of the dump that begin with `prefix`.
std::vector<std::string> LinesWith(const std::string& dump, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(dump);
    // rfind(prefix, 0) == 0 is a starts-with test, so an empty prefix keeps every line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// Builds a T, feeds the listed values to geometry slots 0, 1, 2 and on in order, and moves the
// element into owned; the returned pointer lives as long as owned keeps it, and an empty list
// leaves the geometry for the caller to set.
template <typename T>
T* Curve(std::vector<std::unique_ptr<CUCObj>>& owned, std::initializer_list<double> values)
{
    auto element = std::make_unique<T>();
    int i = 0;
    for (double v : values)
        element->SetGeometryAt(i++, v, 1);
    owned.push_back(std::move(element));
    return static_cast<T*>(owned.back().get());
}

// Non-owning pointers in the same order as owned; the expected entity lists rely on the writer
// keeping this order.
std::vector<const CUCObj*> Borrow(const std::vector<std::unique_ptr<CUCObj>>& owned)
{
    std::vector<const CUCObj*> list;
    for (const auto& e : owned)
        list.push_back(e.get());
    return list;
}

// A missing or unreadable file gives an empty string, so byte comparisons see it as empty content.
std::string ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Each test gets a fresh temporary directory, removed with the fixture, and its own set of
// elements.
class DxfExport : public testing::Test {
protected:
    // One element of each geometry the writers know, plus some that write nothing.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Curve<CPointAny>(m_elements, {15, 25});
        Curve<CFreeLine>(m_elements, {10, 20, 110, 20});
        Curve<CArcLine>(m_elements, {100, 100, 50, 30, 90});
        // Reads back as four vertical lines at x 0, 10, 20 and 30, running from canvas y 10 to 50.
        Curve<CRakeLine>(m_elements, {0, 10, 30, 50, 4});
        auto* poly = Curve<CPolyLine>(m_elements, {});
        // Three segments take six values, which read back as the open polyline (flag 0) through
        // (1, 2), (3, 4) and (5, 6), with y flipped to 478, 476 and 474.
        poly->SetSegmentCount(3);
        for (int i = 0; i < 6; ++i)
            poly->SetGeometryAt(i, i + 1, 1);
        // Reads back as two crossing lines, (0, 0)-(10, 10) and (0, 10)-(10, 0).
        Curve<CCrossLine>(m_elements, {0, 0, 10, 10, 0, 10, 10, 0});
        // Nothing in the expected list comes from the angle.
        Curve<CAngleAny>(m_elements, {0, 0, 10, 0, 0, 10});
        // Reads back as the four sides of the rectangle with corners (10, 20) and (30, 40).
        Curve<CRectMv>(m_elements, {10, 20, 30, 40});
        // Between them, the circle, annulus and ring yield three circles about (50, 420), with
        // radii 5, 5 and 9.
        Curve<CCircle>(m_elements, {50, 60, 5, 5});
        Curve<CAnnulus>(m_elements, {50, 60, 5, 9});
        Curve<CRing>(m_elements, {50, 60, 5, 9, 0, 90});
        // Corners given as vertices come back as a closed polyline (flag 1).
        auto* polygon = Curve<CFreePolygon>(m_elements, {});
        const __zk_point_ corners[] = {{0, 0}, {40, 0}, {0, 30}};
        polygon->SetAdaptVertex(corners, 3);
    }
    std::string Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)).toStdString(); }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<CUCObj>> m_elements;
};

TEST_F(DxfExport, EveryGeometryReadsBackInBothVersions)
{
    // R12 must carry version code AC1009 and the old POLYLINE entity, while R2000 carries AC1015
    // and LWPOLYLINE; everything else must match line for line.
    struct Case { DxfVersion version; const char* name; const char* dxfVersion; const char* polyline; };
    for (const Case& c : {Case{DxfVersion::R12, "r12.dxf", "AC1009", "POLYLINE"},
                          Case{DxfVersion::R2000, "r2000.dxf", "AC1015", "LWPOLYLINE"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteDxfDrawing(Path(c.name), c.version, Borrow(m_elements), kHeight));
        const std::string dump = DumpDxf(Path(c.name));
        EXPECT_NE(dump.find(std::string("version ") + c.dxfVersion), std::string::npos) << dump;
        EXPECT_NE(dump.find("insunits 4"), std::string::npos);
        // The three layers must appear together and in this order, each with its colour number;
        // every entity then sits on mainlayer.
        EXPECT_NE(dump.find("layer 0 7\nlayer mainlayer 1\nlayer anotherlayer 250"), std::string::npos) << dump;
        const std::string p = c.polyline;
        const std::vector<std::string> expected = {
            "POINT mainlayer 15.000 455.000",
            "LINE mainlayer 10.000 460.000 110.000 460.000",
            "ARC mainlayer 100.000 380.000 50.000 270.000 330.000",
            "LINE mainlayer 0.000 470.000 0.000 430.000",
            "LINE mainlayer 10.000 470.000 10.000 430.000",
            "LINE mainlayer 20.000 470.000 20.000 430.000",
            "LINE mainlayer 30.000 470.000 30.000 430.000",
            p + " mainlayer 0 1.000 478.000 3.000 476.000 5.000 474.000",
            "LINE mainlayer 0.000 480.000 10.000 470.000",
            "LINE mainlayer 0.000 470.000 10.000 480.000",
            "LINE mainlayer 10.000 460.000 30.000 460.000",
            "LINE mainlayer 30.000 460.000 30.000 440.000",
            "LINE mainlayer 30.000 440.000 10.000 440.000",
            "LINE mainlayer 10.000 440.000 10.000 460.000",
            "CIRCLE mainlayer 50.000 420.000 5.000",
            "CIRCLE mainlayer 50.000 420.000 5.000",
            "CIRCLE mainlayer 50.000 420.000 9.000",
            p + " mainlayer 1 0.000 480.000 40.000 480.000 0.000 450.000",
        };
        std::vector<std::string> entities;
        // Keeps only entity lines, dropping the version, units, layer and arc sampling lines.
        for (const std::string& line : LinesWith(dump, ""))
            if (line.rfind("version", 0) != 0 && line.rfind("insunits", 0) != 0 && line.rfind("layer", 0) != 0
                && line.rfind("ARCPOINTS", 0) != 0)
                entities.push_back(line);
        EXPECT_EQ(entities, expected) << dump;
    }
}

// Every sampled point of the written arc lies on the measured arc (canvas angles g3..g4), and
// the arc is as long as the measured one.
TEST_F(DxfExport, ArcsCoverExactlyTheMeasuredSweep)
{
    // The second sweep runs past canvas angle 180, where atan2 wraps to negative values.
    for (auto [from, to] : {std::pair{30.0, 90.0}, std::pair{10.0, 300.0}}) {
        SCOPED_TRACE(testing::Message() << from << "/" << to);
        std::vector<std::unique_ptr<CUCObj>> arc;
        Curve<CArcLine>(arc, {200, 150, 40, from, to});
        ASSERT_TRUE(WriteDxfDrawing(Path("arc.dxf"), DxfVersion::R2000, Borrow(arc), kHeight));
        const auto points = LinesWith(DumpDxf(Path("arc.dxf")), "ARCPOINTS");
        ASSERT_EQ(points.size(), 1u);
        // Skips the "ARCPOINTS " tag, which is ten characters, leaving only x y pairs.
        std::istringstream in(points[0].substr(10));
        double x = 0, y = 0, minAngle = 360, maxAngle = -360;
        int count = 0;
        while (in >> x >> y) {
            // Undoes the y flip around the centre (200, 150), so angles are measured the canvas
            // way.
            const double angle = std::atan2(kHeight - y - 150, x - 200) * 180 / M_PI;  // canvas sense
            // atan2 gives -60 for the canvas angle 300, so anything below the start angle gets 360
            // added and the sweep reads as one increasing range.
            const double a = angle < from - 1e-6 ? angle + 360 : angle;
            EXPECT_NEAR(std::hypot(x - 200, kHeight - y - 150), 40, 1e-3);
            minAngle = std::min(minAngle, a);
            maxAngle = std::max(maxAngle, a);
            ++count;
        }
        // With the extremes equal to the sweep ends, the written arc neither stops short of nor
        // runs past the measured one.
        EXPECT_GT(count, 2);
        EXPECT_NEAR(minAngle, from, 1e-3);
        EXPECT_NEAR(maxAngle, to, 1e-3);
    }
}

TEST_F(DxfExport, SightExportFollowsThePathRules)
{
    // The seams record each question box shown and answer it from the queued answers.
    ScopedSeamDoubles seams;
    CSightView view;
    view.SetSightFormat(RIT_RGB, 640, kHeight);
    view.AddMeasureElement(new CFreeLine, QStringLiteral("line"), false);
    const QString base = m_dir.filePath(QStringLiteral("a."));

    // Neither "DXF1" nor a bare "dxf" is accepted, and a refused export leaves no file behind.
    EXPECT_FALSE(ExportSightDxf(view, base + QStringLiteral("DXF1")));  // the suffix is case-sensitive
    EXPECT_FALSE(ExportSightDxf(view, base + QStringLiteral("dxf")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("dxf")));

    // A trailing 2 picks R2000 and a trailing 1 picks R12; the digit is dropped from the written
    // name, so both land in a.dxf. The file is new here, so no question is asked.
    ASSERT_TRUE(ExportSightDxf(view, base + QStringLiteral("dxf2")));
    EXPECT_NE(DumpDxf((base + QStringLiteral("dxf")).toStdString()).find("AC1015"), std::string::npos);
    EXPECT_TRUE(seams.boxes.asked.empty());

    const std::string before = ReadBytes(base + QStringLiteral("dxf"));
    // Declining the overwrite question still returns true, but the earlier bytes are left
    // untouched.
    seams.boxes.answers = {MsgAnswer::No};
    EXPECT_TRUE(ExportSightDxf(view, base + QStringLiteral("dxf1")));
    ASSERT_EQ(seams.boxes.asked.size(), 1u);
    EXPECT_EQ(seams.boxes.asked[0].text, QStringLiteral("文件已经存在，是否覆盖该文件?"));
    EXPECT_EQ(ReadBytes(base + QStringLiteral("dxf")), before);

    seams.boxes.answers = {MsgAnswer::Yes};
    EXPECT_TRUE(ExportSightDxf(view, base + QStringLiteral("dxf1")));
    EXPECT_NE(DumpDxf((base + QStringLiteral("dxf")).toStdString()).find("AC1009"), std::string::npos);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.dxf")});  // no temporary left
}

TEST_F(DxfExport, WriteCutShortKeepsTheOldFile)
{
    const std::string path = Path("kept.dxf");
    ASSERT_TRUE(WriteDxfDrawing(path, DxfVersion::R12, {}, kHeight));
    const std::string before = ReadBytes(QString::fromStdString(path));
    const auto elements = Borrow(m_elements);
    // The size limit cuts the R2000 write short; the lambda turns its result into the int that
    // RunWithFileSizeLimit hands back.
    const int result = RunWithFileSizeLimit(4096, [&] { return WriteDxfDrawing(path, DxfVersion::R2000, elements, kHeight) ? 1 : 0; });
    EXPECT_EQ(result, 0);
    // The earlier R12 file survives byte for byte, and no second file is left next to it.
    EXPECT_EQ(ReadBytes(QString::fromStdString(path)), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
