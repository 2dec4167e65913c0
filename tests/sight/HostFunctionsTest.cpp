// The sight, caliber and mail host functions against a real engine, a real sight and a real tool.
#include "AppGlobals.h"
#include "CAlertCenter.h"
#include "CAreaCal.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "ProgramGlobalsReset.h"
#include "ScriptGlobals.h"
#include "ScriptHostFunctions.h"
#include "ScriptMailFunctions.h"
#include "SightHostFunctions.h"
#include "ToolScenes.h"
#include "ZkImageFile.h"
#include "ZkImageRec.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <mutex>

namespace {

// The scene is a grey-30 background with a filled grey-230 circle of radius 60 at (300, 200). In
// the 1920 × 1080 frame the circle lies inside the tool's rectangle, which spans 150..450 by
// 50..350. In a 64 × 64 image the circle falls wholly outside, so the scratch image is plain
// background.
cv::Mat BlobScene(int width, int height)
{
    cv::Mat scene(height, width, CV_8UC3, cv::Scalar::all(30));
    cv::circle(scene, {300, 200}, 60, cv::Scalar::all(230), cv::FILLED);
    return scene;
}

// This is registered as stop_run. It sets the same ScriptStopping flag that the snapshot test sets
// by hand, and a host function reads that flag when deciding whether to go on.
int StopScript(lua_State*)
{
    ScriptStopping = 1;
    return 0;
}

class HostFunctionsTest : public testing::Test {
protected:
    QTemporaryDir programFolder;
    HostFunctionsTest() : frame(BlobScene(1920, 1080)), scratch(BlobScene(64, 64))
    {
        // The reset comes first; otherwise it would wipe MailAlertsEnabled and AppFolder, which
        // are set just after it.
        ResetProgramGlobals();
        MailAlertsEnabled = 1;
        AppFolder = programFolder.path();  // a folder of this test's own: ctest runs the cases side by side
        QDir().mkpath(AppFolder + QStringLiteral("/tmp"));
        // Both views get view type -5 and the same frame, so the two differ only in which view
        // owns which tool.
        for (CSightView* v : {&view, &other}) {
            v->SetViewType(-5, 0);
            v->FeedFrame(frame.image, 0);
        }
        view.SetName(QStringLiteral("sight1"));
        other.SetName(QStringLiteral("sight2"));
        // Kind 358 gives the same kind of tool in each view; OT below is the other view's tool,
        // for the foreign-id cases.
        tool = view.CreateTool(358, false);
        tool->SetClientRect(150, 50, 300, 300);
        foreignTool = other.CreateTool(358, false);
        engine.Open();
        // All four registrations must succeed before any chunk can call the sight, caliber, mail
        // or shake functions.
        EXPECT_TRUE(RegisterScriptExtenders(engine) && RegisterSightFunctions(engine) &&
                    RegisterMailFunctions(engine, &alerts) && RegisterShakeFunction(engine));
        // The view is reachable both by this registered name and through V. The first world case
        // passes __SIGHT1_HANDLE__, and later tests pass V.
        engine.RegHandle<CSightView>("__SIGHT1_HANDLE__", &view);
        lua_register(engine.State(), "stop_run", StopScript);
        // Scripts see these handles as plain integer globals, so a test can pass a tool's handle
        // where a view's is expected.
        Global("V", engine.HandleFor<CSightView>(&view));
        Global("T", engine.HandleFor<CUCObj>(tool));
        Global("OV", engine.HandleFor<CSightView>(&other));
        Global("OT", engine.HandleFor<CUCObj>(foreignTool));
        Global("IMG", engine.HandleAs<ToolImageTag>(tool));
        // The send function loads the attachment and records its size. It runs on the alert
        // worker, so the record goes under the mutex. Returning true reports the mail as sent.
        alerts.SetSendFunction([this](const AlertMail& mail, std::string&) {
            ZkImage picture = zkLoadImage(mail.attachment.c_str());
            std::lock_guard<std::mutex> lock(mutex);
            pictureSizes.push_back({zkiGetWidth(picture), zkiGetHeight(picture)});
            zkDestroyImage(picture);
            return true;
        });
        // LoadAccount and Start must both succeed before ac_mail has anywhere to queue mail.
        EXPECT_TRUE(alerts.LoadAccount(nullptr, {"alarm@line.test", "", "127.0.0.1", 25, 0}));
        EXPECT_TRUE(alerts.Start());
    }
    ~HostFunctionsTest() override
    {
        // Stopping the alerts first ends sends that still read AppFolder. ScriptFrameImage is
        // cleared because it may point at scratch, which dies with the fixture.
        alerts.Stop();
        ScriptFrameImage = nullptr;
        ResetProgramGlobals();
        QDir(AppFolder).removeRecursively();
    }
    void Global(const char* name, int id)
    {
        lua_pushinteger(engine.State(), id);
        lua_setglobal(engine.State(), name);
    }
    // Runs a chunk and gives its result as text ("error: ..." when it raised one).
    std::string Run(const std::string& chunk)
    {
        lua_State* L = engine.State();
        // The chunk is first tried as "return chunk", so an expression yields its value. If that
        // does not compile, lua_settop drops the compile error and the chunk is loaded as a
        // statement.
        const bool loaded = luaL_loadstring(L, ("return " + chunk).c_str()) == LUA_OK ||
                            (lua_settop(L, 0), luaL_loadstring(L, chunk.c_str()) == LUA_OK);
        // Either failure leaves its message on top of the stack; the stack is emptied so the next
        // Run starts clean.
        if (!loaded || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return error;
        }
        // luaL_tolstring formats the value the way tostring does, so a float shows as "10.0" and a
        // boolean as "true".
        std::string result = lua_gettop(L) > 0 ? luaL_tolstring(L, -1, nullptr) : "";
        lua_settop(L, 0);
        return result;
    }
    std::size_t PictureCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictureSizes.size();
    }
    std::string Rect() const
    {
        // Only left and top are compared, since the cases move the tool without resizing it.
        const __zk_rect r = tool->GetCurRect();
        return std::to_string(r.left) + "," + std::to_string(r.top);
    }

    // Members are built in declaration order. programFolder, declared earlier, exists before the
    // constructor body sets AppFolder from it.
    OwnedImage frame, scratch;
    CSightView view, other;
    CCaliber* tool = nullptr;
    CCaliber* foreignTool = nullptr;
    CInterpreteZol engine;
    CAlertCenter alerts;
    std::mutex mutex;  // guards pictureSizes
    std::vector<std::pair<int, int>> pictureSizes;
};

}  // namespace

// Every case runs twice: once with SystemStatus 1, where guards pass, and once with -2, where
// every call must give its failure result.
TEST_F(HostFunctionsTest, GuardsTypesAndForeignIdsGiveTheFailureResults)
{
    // The function reads x and y of the returned point, so a failing sight_world must still return
    // a point (0.0, 0.0) rather than nil.
    const char* world = "(function() local p = sight_world(%s) return p.x .. ',' .. p.y end)()";
    auto w = [&](const char* args) {
        char chunk[256];
        std::snprintf(chunk, sizeof chunk, world, args);
        return Run(chunk);
    };
    struct Case {
        const char* what;
        std::function<std::string()> call;
        std::string guardsOn, guardsOff;
    } cases[] = {
        {"world", [&] { return w("__SIGHT1_HANDLE__, {x=10, y=20.5}"); }, "10.0,20.5", "0.0,0.0"},
        {"world without a point", [&] { return w("V"); }, "0.0,0.0", "0.0,0.0"},
        {"world of a forged id", [&] { return w("999, {1, 2}"); }, "0.0,0.0", "0.0,0.0"},
        {"world of a tool id", [&] { return w("T, {1, 2}"); }, "0.0,0.0", "0.0,0.0"},
        {"move", [&] { Run("caliber_move(V, T, 5, -7)"); return Rect(); }, "155,43", "150,50"},
        {"move a foreign tool", [&] { Run("caliber_move(V, OT, 5, 5)"); return Rect(); }, "150,50", "150,50"},
        {"move swapped ids", [&] { Run("caliber_move(T, V, 5, 5)"); return Rect(); }, "150,50", "150,50"},
        {"move with a text", [&] { Run("caliber_move(V, T, 'x', 5)"); return Rect(); }, "150,50", "150,50"},
        {"inspect", [&] { return Run("caliber_inspect(V, T)"); }, "true", "false"},
        {"inspect a foreign tool", [&] { return Run("caliber_inspect(V, OT)"); }, "false", "false"},
        {"inspect on the other view", [&] { return Run("caliber_inspect(OV, T)"); }, "false", "false"},
        {"shake", [&] { return Run("_shake_with_engine_()"); }, "true", "false"},
    };
    for (bool guardsOn : {true, false}) {
        SystemStatus = guardsOn ? 1 : -2;  // a motion platform's communication error
        for (const Case& c : cases) {
            // The rectangle is reset before each case so every move starts at 150, 50. For
            // example, a move of 5, -7 gives 155,43.
            tool->SetClientRect(150, 50, 300, 300);
            EXPECT_EQ(c.call(), guardsOn ? c.guardsOn : c.guardsOff) << c.what << (guardsOn ? "" : " (guards off)");
        }
    }
    SystemStatus = 1;
    // With guards back on, a successful inspect publishes the tool's readings as the global table
    // __sight1_blob1; "and" yields its type only if the inspect returned true.
    EXPECT_EQ(Run("caliber_inspect(V, T) and type(__sight1_blob1)"), "table");  // readings published
}

// Two moves of 0.4 and -0.25 add up to 150.8 and 49.5. Rounding each step to a whole pixel would
// leave the left edge at 150.
TEST_F(HostFunctionsTest, MovesKeepFractionsOfAPixel)
{
    auto* area = dynamic_cast<CAreaCal*>(tool);
    ASSERT_TRUE(area);
    tool->SetClientRect(150, 50, 300, 300);
    Run("caliber_move(V, T, 0.4, -0.25)");
    Run("caliber_move(V, T, 0.4, -0.25)");
    EXPECT_DOUBLE_EQ(area->GetGeometryAt(0), 150.8) << "a compensation below half a pixel still moves";
    EXPECT_DOUBLE_EQ(area->GetGeometryAt(1), 49.5);
}

// Without ScriptFrameImage, sight_snapshot writes no file and sight_inspect leaves the last pass
// at -1. Once the scratch image is set, both act. With ScriptStopping set, the snapshot again
// writes nothing.
TEST_F(HostFunctionsTest, SnapshotAndInspectNeedTheRunsScratchImage)
{
    const std::string path = (AppFolder + QStringLiteral("/snap.png")).toStdString();
    Run("sight_snapshot(V, '" + path + "')");
    Run("sight_inspect(V)");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(tool->GetLastPass(), -1);
    ScriptFrameImage = scratch.image;
    Run("sight_snapshot(V, '" + path + "')");
    Run("sight_inspect(__SIGHT1_HANDLE__)");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(tool->GetLastPass(), -1);
    ScriptStopping = 1;
    std::filesystem::remove(path);
    Run("sight_snapshot(V, '" + path + "')");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HostFunctionsTest, ShakeLoopEndsWithinOneIterationOfTheStop)
{
    // In the third pass stop_run sets the stop flag. The next _shake_with_engine_ call then
    // returns false, so the loop ends with n at 3 and not later.
    EXPECT_EQ(Run("(function() local n = 0 while _shake_with_engine_() do n = n + 1 if n == 3 then stop_run() end end "
                  "return n end)()"),
              "3");
}

TEST_F(HostFunctionsTest, AcMailNeedsSevenArgumentsAndMailsAFittedPicture)
{
    ScriptFrameImage = scratch.image;
    Run("sight_inspect(V)");  // the tool cuts its 300 x 300 image from the 1920 x 1080 frame
    // The four calls below cover six arguments, a two-address recipient list, a tool handle in the
    // alert handle's place, and mail alerts switched off; none of them leaves a queued mail.
    Run("ac_mail(__ALERT_HANDLE__, 'ops@plant.test', 'six', 'body', 0, true)");
    Run("ac_mail(__ALERT_HANDLE__, 'ops@plant.test, x@y.z', 'two', 'body', 0, true, nil)");
    Run("ac_mail(T, 'ops@plant.test', 'wrong handle', 'body', 0, true, nil)");
    MailAlertsEnabled = 0;
    Run("ac_mail(__ALERT_HANDLE__, 'ops@plant.test', 'disabled', 'body', 0, true, nil)");
    MailAlertsEnabled = 1;
    EXPECT_EQ(alerts.QueuedCount(), 0);
    // a picture of the whole frame, as a script hands a picture mark's image
    Global("FRAME", engine.HandleFor<ZkImageRec>(frame.image));
    Run("ac_mail(__ALERT_HANDLE__, 'ops@plant.test', 'frame', 'body', 0, true, FRAME)");
    // The worker gets at most 200 × 10 ms = 2 s to deliver the picture.
    for (int i = 0; i < 200 && PictureCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // the worker removes the picture after its send returns: stopping joins it, so the removal is done
    alerts.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(pictureSizes.size(), 1u);
    // A 1920 × 1080 frame is mailed as 320 × 180, one sixth of each side.
    EXPECT_EQ(pictureSizes[0], std::make_pair(320, 180));
    // Temporary pictures named fj*.jpg must all have been removed from tmp.
    EXPECT_TRUE(QDir(AppFolder + QStringLiteral("/tmp")).entryList({QStringLiteral("fj*.jpg")}, QDir::Files).isEmpty());
}

// Expected sizes: 1920 × 1080 becomes 320 × 180, 100 × 2000 becomes 32 × 320, and 200 × 100 is
// kept as it is.
TEST(MailPicture, FitsLargeImagesAndKeepsSmallOnes)
{
    QTemporaryDir programFolder;
    AppFolder = programFolder.path();
    QDir().mkpath(AppFolder + QStringLiteral("/tmp"));
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{1920, 1080, 320, 180}, {100, 2000, 32, 320}, {200, 100, 200, 100}};
    for (const Case& c : cases) {
        OwnedImage image(BlobScene(c.w, c.h));
        const std::string path = MakeMailPicture(image.image);
        ZkImage saved = zkLoadImage(path.c_str());
        EXPECT_EQ(zkiGetWidth(saved), c.ew);
        EXPECT_EQ(zkiGetHeight(saved), c.eh);
        zkDestroyImage(saved);
        // The file name, the last part of the path, starts with fj.
        EXPECT_EQ(QString::fromStdString(path).section(QLatin1Char('/'), -1).left(2), QStringLiteral("fj"));
        std::filesystem::remove(path);
    }
    // A null image gives an empty path instead of a file.
    EXPECT_EQ(MakeMailPicture(nullptr), "");
    // AppFolder is cleared because programFolder is deleted at the end of this scope.
    AppFolder.clear();
}
