// End to end over the shipped sample images: tools made by the sight, one inspection, readings in Lua.
#include "CAreaCal.h"
#include "CEasyColor.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "ScriptGlobals.h"
#include "ScriptReadingSink.h"
#include "ZkImageFile.h"
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

namespace {

// Set during static initialization, so the limit is in place before any OCR runs; the first test
// checks that the value is 0, so a failed setenv is reported.
const int kOneThread = setenv("OMP_THREAD_LIMIT", "1", 1);  // Tesseract on a shared machine

// Loads a shipped sample image from the source tree and frees it when the Sample goes out of
// scope.
struct Sample {
    explicit Sample(const char* name)
        : image(zkLoadImage((std::string(QUEL_SOURCE_DIR) + "/res/zol/resource/defacam/" + name).c_str()))
    {
    }
    ~Sample() { zkDestroyImage(image); }
    ZkImage image;
};

// Returns -1 when the tag is missing or the index is past the numbers, so a missing reading fails
// the expectation instead of reading out of range.
double Num(CCaliber* tool, const char* tag, std::size_t i = 0)
{
    const ZkReadings::Reading* r = tool->GetResult()->Find(tag);
    return r && i < r->numbers.size() ? r->numbers[i] : -1.0;
}

// Returns an empty string for a missing tag or a reading without texts.
std::string Text(CCaliber* tool, const char* tag)
{
    const ZkReadings::Reading* r = tool->GetResult()->Find(tag);
    return r && !r->texts.empty() ? r->texts[0] : std::string();
}

// Sets every parameter whose key matches; an unknown key silently changes nothing.
void SetParam(CCaliber* tool, const std::string& key, double value, const std::string& text = "")
{
    for (int i = 0; i < tool->GetParamCount(); ++i) {
        ZkParamInfo info;
        if (tool->GetParamInfo(i, &info) && info.key == key)
            tool->SetParamValue(i, value, text);
    }
}

class SampleInspection : public testing::Test {
protected:
    SampleInspection()
    {
        view.SetName("sight1");
        view.SetViewType(-5, 0);
        // Readings go to the script engine, which is what lets PushReadings expose them to Lua
        // later.
        view.SetReadingSink(ScriptEngineReadingSink());
    }
    CSightView view;
};

}  // namespace

TEST_F(SampleInspection, LabelCodeAndLotReachTheScript)
{
    ASSERT_EQ(kOneThread, 0);
    Sample label("03_label_code128.png");
    ASSERT_NE(label.image, nullptr);
    CCaliber* code = view.CreateTool(1126, false);
    CCaliber* lot = view.CreateTool(870, false);
    code->SetClientRect(100, 260, 380, 120);
    lot->SetClientRect(80, 170, 260, 42);
    SetParam(lot, "char_height", 22);
    view.InspectFrame(label.image);
    EXPECT_EQ(Text(code, "text"), "QM-2026-0042");
    EXPECT_EQ(Text(code, "symbology"), "CODE-128");
    EXPECT_EQ(Text(lot, "text"), "LOT 20261215");

    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("check.lua").toStdString();
    // The globals are named after the sight name and each tool, and the script joins the first
    // text of each with '|'.
    std::ofstream(path) << "function check() return __sight1_bc1.text[1] .. '|' .. __sight1_eocr1.text[1] end\n";
    ASSERT_TRUE(ScriptEngine.Open());
    // Readings are pushed after the engine opens and before the script loads.
    view.PushReadings();
    ASSERT_TRUE(ScriptEngine.LoadScript(path.c_str()));
    QString text;
    // On failure, text holds the engine's message, which is printed.
    ASSERT_TRUE(ScriptEngine.CallProc("check", text)) << text.toStdString();
    EXPECT_EQ(text, "QM-2026-0042|LOT 20261215");
    ScriptEngine.Close();
}

TEST_F(SampleInspection, HolesWashersSwatchesAndShaft)
{
    Sample plate("01_plate_holes.png"), washers("05_washers.png"), bracket("04_bracket_colours.png"),
        shaft("02_shaft_edges.png");
    // the plate: six round holes and the slot inside the machined face
    CCaliber* holes = view.CreateTool(358, false);
    holes->SetClientRect(165, 135, 310, 200);
    SetParam(holes, "threshold", 100);
    SetParam(holes, "min_area", 100);
    // Inspect returns 1 on success, and the count of 7 is the six holes plus the slot.
    holes->Shot(plate.image);
    EXPECT_EQ(holes->Inspect(nullptr), 1);
    EXPECT_EQ(Num(holes, "count"), 7);

    // the second washer of the row: outer edge of radius 40 about (210, 130)
    auto* ring = dynamic_cast<CAreaCal*>(view.CreateTool(1387, false));
    // The starting values differ from the true centre (210, 130), so the checks show the fit
    // finding the centre and radius itself.
    for (int i = 0; i < 4; ++i)
        ring->SetGeometryAt(i, std::vector<double>{212, 128, 28, 52}[std::size_t(i)], i == 3);
    ring->Shot(washers.image);
    ASSERT_EQ(ring->Inspect(nullptr), 1);
    EXPECT_NEAR(Num(ring, "center", 0), 210, 0.5);
    EXPECT_NEAR(Num(ring, "center", 1), 130, 0.5);
    EXPECT_NEAR(Num(ring, "radius"), 40.5, 0.3) << "cv::circle draws the anti-aliased rim half a pixel out";

    // the four markers, taught once and told apart
    CCaliber* colour = view.CreateTool(1894, false);
    // Four colours are taught in turn, with rects 80 pixels apart, teach_color running 1 to 4, and
    // each Learn required to succeed.
    SetParam(colour, "colors", 4);
    for (int i = 0; i < 4; ++i) {
        colour->SetClientRect(508, 98 + 80 * i, 24, 24);
        SetParam(colour, "teach_color", i + 1);
        ASSERT_EQ(colour->Learn(bracket.image, nullptr), 1);
    }
    // The markers are inspected out of order with rects inset by 2 pixels. The expected index is
    // 0-based, one less than the teach_color it was taught with.
    for (int i : {2, 0, 3, 1}) {
        colour->SetClientRect(510, 100 + 80 * i, 20, 20);
        colour->Shot(bracket.image);
        ASSERT_EQ(colour->Inspect(nullptr), 1) << i;
        EXPECT_EQ(Num(colour, "index"), i);
    }

    // the shaft's length along its axis: 60 to 580
    CCaliber* length = view.CreateTool(1382, false);
    // The rect runs from x 30 to x 610, covering both shaft ends at 60 and 580, and max_distance
    // is set far above the expected 520.
    length->SetClientRect(30, 230, 580, 20);
    SetParam(length, "max_distance", 2000);
    length->Shot(shaft.image);
    ASSERT_EQ(length->Inspect(nullptr), 1);
    EXPECT_NEAR(Num(length, "distance"), 520, 1.5);
}

TEST_F(SampleInspection, CartonQrAndDataMatrix)
{
    Sample carton("06_carton_matrix_codes.png");
    ASSERT_NE(carton.image, nullptr);
    CCaliber* codes = view.CreateTool(1127, false);
    codes->SetClientRect(60, 100, 520, 240);
    // Two codes are expected, and a set is used for the comparison so the order they are found in
    // does not matter.
    SetParam(codes, "count", 2);
    view.InspectFrame(carton.image);
    ASSERT_EQ(Num(codes, "count"), 2);
    std::set<std::string> texts;
    const ZkReadings::Reading* r = codes->GetResult()->Find("text");
    texts.insert(r->texts.begin(), r->texts.end());
    EXPECT_EQ(texts, (std::set<std::string>{"QM-2026-0042/P-100", "LOT 20261215"}));
    // The pass reading is 1 when both codes were found.
    EXPECT_EQ(Num(codes, "pass"), 1);
}
