// The camera property rules without a window: parameter-file rows, list items, applying rows to a
// simulated camera, and which settings a closed dialog saves.
#include "CameraTestSupport.h"

#include "CameraPropertyModel.h"
#include "Settings.h"
#include "TextCodec.h"
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraParamFile, RowsAndListItems)
{
    EXPECT_EQ(ParamListItems(QStringLiteral("8,24")), QStringList({"8"})) << "text after the last comma is no item";
    EXPECT_EQ(ParamListItems(QStringLiteral(" a , b ,,c,")), QStringList({"a", "b"}));
    EXPECT_EQ(ParamListItemMatching(QStringLiteral("8,24,"), 16), QStringLiteral("24")) << "no match: the last item";
    EXPECT_EQ(ParamListItemAt(QStringLiteral("both,updown,mirror,none,"), -1 + 1), QStringLiteral("both"));
    EXPECT_EQ(ParamListItemAt(QString(), 0), QString());
    EXPECT_EQ(ParamListIndexOf(QStringLiteral("B"), QStringLiteral("a,b,")), -1);
    EXPECT_EQ(ParseParamAccess(QStringLiteral("wr")), 3);
    EXPECT_EQ(ParseParamAccess(QStringLiteral("X")), 1);
    EXPECT_EQ(ParseParamType(QStringLiteral("t")), 4);

    const char* const skipped[] = {"#a;b;N;c;RW;", "", "a;b;N;c;RW", "a;;N;c;RW;", "a;b;Q;c;RW;", ";b;N;c;RW;"};
    for (const char* line : skipped)
        EXPECT_FALSE(ParseParamLine(QString::fromUtf8(line))) << line;
    const std::optional<CamParam> row = ParseParamLine(QStringLiteral(" gain ; 增益 ; n ; x ; W ;tail"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, QStringLiteral("gain"));
    EXPECT_EQ(row->type, 2);
    EXPECT_EQ(row->access, 2);
}

class MockgrabPropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_folder.Path()).mkpath(QStringLiteral("images"));
        WriteFilled(m_folder.Path(QStringLiteral("images/1.bmp")), RIT_RGB, 16, 12, 10);
        const std::string param =
            "source;src;T;x;R;\r\nPixelDepth;depth;E;8,24,;RW;\r\nFlip;flip;E;both,updown,mirror,none,;RW;\r\n"
            "framerate;fps;N;1-600;RW;\r\nid;id;N;x;R;\r\n";
        m_folder.Write(QStringLiteral("cameras/Mockgrab.param"), QByteArray::fromStdString(param));
        const std::string source = ("path::" + m_folder.Path(QStringLiteral("images"))).toStdString();
        m_camera = ZcbCreateCamera("cameras/Mockgrab", source.c_str(), ZCB_CREATE_SIGHT);
        ASSERT_TRUE(m_camera);
        ASSERT_TRUE(zcbOpen(m_camera.get(), 0, nullptr));
        zcbSetParam(m_camera.get(), "PixelDepth", 24);
    }
    CameraPropertyModel Model(int device = 0)
    {
        return CameraPropertyModel(m_camera.get(), QStringLiteral("Mockgrab"),
                                   m_folder.Path(QStringLiteral("cameras/Mockgrab.param")), device,
                                   [this] { return m_running; }, [this] { ++m_setups; });
    }
    QString Shown(const CameraPropertyModel& model, const QString& name)
    {
        for (const CamParamRow& row : model.Rows())
            if (row.param.name == name)
                return row.value;
        return QStringLiteral("<none>");
    }

    ProgramFolder m_folder;
    ZcbCameraPtr m_camera;
    bool m_running = false;
    int m_setups = 0;
};

TEST_F(MockgrabPropertyTest, RowsShowTheCameraAndFormatChangesWaitForAStop)
{
    CameraPropertyModel model = Model();
    model.Load(true, true);
    EXPECT_EQ(Shown(model, QStringLiteral("source")), m_folder.Path(QStringLiteral("images")));
    EXPECT_EQ(Shown(model, QStringLiteral("PixelDepth")), QStringLiteral("24"));
    EXPECT_EQ(Shown(model, QStringLiteral("Flip")), QStringLiteral("none")) << "flip 2 is item 3";
    EXPECT_FALSE(model.Slider(QStringLiteral("gain"))->enabled);

    m_running = true;
    EXPECT_EQ(model.ApplyRow(QStringLiteral("PixelDepth"), QStringLiteral("8")), QStringLiteral("24"));
    EXPECT_EQ(m_setups, 0);
    m_running = false;
    EXPECT_EQ(model.ApplyRow(QStringLiteral("PixelDepth"), QStringLiteral("8")), QStringLiteral("8"));
    EXPECT_EQ(m_setups, 1);
    int depth = 0;
    zcbGetParam(m_camera.get(), "PixelDepth", &depth);
    EXPECT_EQ(depth, 8);

    EXPECT_EQ(model.ApplyRow(QStringLiteral("framerate"), QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(model.ApplyRow(QStringLiteral("framerate"), QStringLiteral("1000")), QStringLiteral("600"));
    EXPECT_EQ(model.ApplyRow(QStringLiteral("Flip"), QStringLiteral("both")), QStringLiteral("both"));
    int flip = 0;
    zcbGetParam(m_camera.get(), "Flip", &flip);
    EXPECT_EQ(flip, -1);
    EXPECT_EQ(model.ApplyRow(QStringLiteral("id"), QStringLiteral("5")), QStringLiteral("0")) << "read only";
    EXPECT_EQ(model.ApplyRow(QStringLiteral("source"), QStringLiteral("/etc")), m_folder.Path(QStringLiteral("images")));

    model.Load(false, true);
    EXPECT_EQ(model.Rows().size(), 5u) << "a reload replaces the rows";
}

TEST_F(MockgrabPropertyTest, SavesOnlyForPhysicalCamerasOnDevicesZeroAndOne)
{
    auto saved = [&](const QString& module, int device, const char* ini) {
        m_folder.Write(QStringLiteral("plorin.ini"), ini);
        CameraPropertyModel model(m_camera.get(), module, m_folder.Path(QStringLiteral("cameras/Mockgrab.param")),
                                  device, [] { return false; }, [] {});
        model.SaveCameraParams();
        return ProfileReadInt(CameraSection(device), QStringLiteral("reso_idx"), -7) != -7;
    };
    EXPECT_FALSE(saved(QStringLiteral("Gigegrab"), 0, "[COMMON]\r\nsave_camera_params=0\r\n"));
    EXPECT_FALSE(saved(QStringLiteral("Gigegrab"), 2, "[COMMON]\r\nsave_camera_params=1\r\n"));
    EXPECT_FALSE(saved(QStringLiteral("Mockgrab"), 0, "[COMMON]\r\nsave_camera_params=1\r\n"));
    EXPECT_TRUE(saved(QStringLiteral("Gigegrab"), 0, "[COMMON]\r\nsave_camera_params=1\r\n"));
    EXPECT_EQ(ProfileReadInt(QStringLiteral("CAMERA0"), QStringLiteral("multi_reso"), -7), 0);
    EXPECT_EQ(ProfileReadInt(QStringLiteral("CAMERA0"), QStringLiteral("width"), -7), -7) << "not in the file";
}

}  // namespace
