// The project file: its item layout, round trips, versions, corrupt files and camera fallbacks.
#include "AppGlobals.h"
#include "CDiskHelper.h"
#include "GoldenProject.h"
#include "HeadlessSights.h"
#include "ProgramGlobalsReset.h"
#include "ProjectFile.h"
#include "SightSamples.h"
#include "StreamLimits.h"
#include "TaggedDecoder.h"
#include "ZkFileStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::vector<std::uint8_t> FileBytes(const QString& path) { return ReadFileBytes(path.toStdString()); }

// Serializes only the sight body, with the same 2.3 version the header carries, so that two views
// can be compared byte for byte apart from their camera records.
std::vector<std::uint8_t> BodyBytes(CSightView* view)
{
    ZkMemoryStream s;
    view->Save(&s, 2, 3);
    return s.Bytes();
}

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first means the script and task-type checks see only what the file under test
        // sets.
        ResetProgramGlobals();
        ASSERT_TRUE(m_dir.isValid());
    }
    // The reader sets these globals from the file, so they are cleared to keep one test's file
    // from changing the next test.
    void TearDown() override
    {
        InspectTaskType = 0;
        StartupScript.clear();
        BeforeInspectScript.clear();
        AfterInspectScript.clear();
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Writes a file item by item, so that single items can be made wrong.
    QString WriteItems(const QString& name, const std::function<void(ZkStream*)>& items)
    {
        // Writing through the program's own stream gives each item the same tagging the real
        // writer produces.
        ZkStream* s = CDiskHelper::CreateFileA(Path(name).toUtf8().constData(), 0, 1, nullptr);
        items(s);
        EXPECT_TRUE(CDiskHelper::CloseFile(s));
        return Path(name);
    }

    QTemporaryDir m_dir;
};

// The items of a good file up to the sight count.
void GoodHeader(ZkStream* s, int major = 2, int minor = 3, int count = 1)
{
    // The magic string, the major and minor version, the maker string, then the task type.
    CDiskHelper::Write(s, "zol");
    CDiskHelper::Write(s, major);
    CDiskHelper::Write(s, minor);
    CDiskHelper::Write(s, "brisvale");
    CDiskHelper::Write(s, 1);
    // There are three scripts in turn: startup, before-inspect and after-inspect. An empty script
    // is stored as the length item "I 1" followed by an empty string.
    for (int i = 0; i < 3; ++i)
        WriteScriptText(s, QString());
    // The sight count; a count of 0 or -1 is refused as corrupt.
    CDiskHelper::Write(s, count);
}

void GoodSight(ZkStream* s)
{
    // A camera record is the module name, the device number and the source string, followed
    // directly by the sight body.
    CDiskHelper::Write(s, "Mockgrab");
    CDiskHelper::Write(s, 0);
    CDiskHelper::Write(s, "folder");
    CSightView view;
    view.SetName(QStringLiteral("sight1"));
    // The body version 2.3 matches the header written by GoodHeader.
    view.Save(s, 2, 3);
}

}  // namespace

TEST_F(ProjectFile, WrittenItemsFollowTheLayout)
{
    HeadlessSights sights;
    MakeGoldenSights(sights);
    ASSERT_TRUE(WriteProjectFile(Path("pin.ybx"), sights).ok);
    const std::vector<std::string> items = DecodeTaggedItems(FileBytes(Path("pin.ybx")));
    // Each script's length item is its UTF-8 byte count plus one. After the three scripts come the
    // sight count 2, the first camera record and the opening of the first body.
    const std::vector<std::string> head = {
        "header QMTAGS 1", "S zol", "I 2", "I 3", "S brisvale", "I 3",
        "I " + std::to_string(StartupScript.toUtf8().size() + 1), "S " + StartupScript.toStdString(), "I 1", "S ",
        "I " + std::to_string(AfterInspectScript.toUtf8().size() + 1), "S " + AfterInspectScript.toStdString(),
        "I 2", "S Mockgrab", "I 0", "S resource/defacam", "O 609", "S sight1", "I 1", "D 2.5", "D 3.5",
        "D 0.025", "D 0.015", "O 911", "I 1"};
    ASSERT_GE(items.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + long(head.size())), head);
    // the rest of the first body: map (6 affine values, the lens object), marks-hidden, frame flag
    // and frame, the four lists, the compensation record in its order, the end of the body
    std::size_t p = head.size() + 6;
    // The lens object must sit exactly six items past the head; an extra or missing affine value
    // would move it off this index.
    EXPECT_EQ(items[p], "O 912");
    // The scan stops at the end of the map object, and the four items after it are checked in
    // order.
    while (p < items.size() && items[p] != "E 911")
        ++p;
    ASSERT_LT(p + 4, items.size());
    EXPECT_EQ(items[p + 1], "I 0") << "marks shown";
    EXPECT_EQ(items[p + 2], "I 1") << "frame flag";
    EXPECT_EQ(items[p + 3], "M 8 24x16");
    EXPECT_EQ(items[p + 4], "I 31") << "measuring elements";
    const auto bodyEnd = std::find(items.begin() + long(p), items.end(), "E 609");
    ASSERT_NE(bodyEnd, items.end());
    // These are the last 16 items before the body closes; the first three are skipped and the
    // remaining 13 must match the list below.
    const std::vector<std::string> tail(bodyEnd - 16, bodyEnd);
    const std::vector<std::string> compensation = {
        "I 0", "I 2", "I 0", "I 1", "B 16", "D 12.5", "S 补偿 note", "I 1", "S " + sights.View(0)->GetToolList().front()->GetName(),
        "S ", "I 2", "S " + sights.View(0)->GetToolList().back()->GetName(), "S blob1"};
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 3, tail.end()), compensation)
        << "spare count 0, then the compensation record";
    // the second sight's record follows the first body directly
    EXPECT_EQ(*(bodyEnd + 1), "S Gigegrab");
    // The second record has device 1 and source Gigegrab1, and its body opens right after.
    EXPECT_EQ(*(bodyEnd + 2), "I 1");
    EXPECT_EQ(*(bodyEnd + 3), "S Gigegrab1");
    EXPECT_EQ(*(bodyEnd + 4), "O 609");
    EXPECT_EQ(items.back(), "E 609");
}

TEST_F(ProjectFile, GoldenFileReadsAndRewritesByteForByte)
{
    const std::vector<std::uint8_t> golden = FileBytes(GoldenProjectPath());
    ASSERT_FALSE(golden.empty()) << "missing " << GoldenProjectPath().toStdString();
    HeadlessSights sights;  // no camera here: the Gigegrab record falls back to Mockgrab
    // Frame files that come out of the read are written into the folder passed as the third
    // argument, as the sight2.bmp checks show.
    const ProjectFileStatus status = ReadProjectFile(GoldenProjectPath(), sights, m_dir.path());
    ASSERT_TRUE(status.ok) << status.message.toStdString();
    ASSERT_EQ(sights.Count(), 2);
    EXPECT_EQ(InspectTaskType.load(), 3);
    EXPECT_EQ(StartupScript, QStringLiteral("-- 启动\nzol.count = 0\n"));
    EXPECT_TRUE(BeforeInspectScript.isEmpty());
    EXPECT_EQ(sights.sights[0].openedFrom, QStringLiteral("resource/defacam"));
    EXPECT_EQ(sights.sights[1].openedFrom, QStringLiteral("Gigegrab:2")) << "device 1 opens as module:2";
    EXPECT_EQ(sights.sights[1].module, QStringLiteral("Mockgrab"));
    EXPECT_EQ(sights.sights[1].frameFile, m_dir.filePath("sight2.bmp"));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("sight2.bmp")));
    EXPECT_EQ(sights.sights[1].record.module, QStringLiteral("Gigegrab")) << "the fallback keeps its record";
    EXPECT_EQ(sights.View(1)->GetToolList().size(), 8u);
    // For the rewrite to match the golden bytes, the writer must store the kept Gigegrab record
    // rather than the Mockgrab fallback it opened with.
    ASSERT_TRUE(WriteProjectFile(Path("again.ybx"), sights).ok);
    EXPECT_EQ(FileBytes(Path("again.ybx")), golden);

    // the sights read back as they were made
    HeadlessSights made;
    MakeGoldenSights(made);
    // Comparing bodies leaves out the camera records, so this checks the sight contents on their
    // own.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(BodyBytes(sights.View(i)), BodyBytes(made.View(i))) << i;
}

TEST_F(ProjectFile, RoundTripWithChineseAndEmptyScripts)
{
    HeadlessSights sights;
    // The source path contains a Chinese character and must come back unchanged.
    CSightView* a = sights.Add("sight1", {"Mockgrab", 0, "/img/一"});
    FillSampleSight(*a, 4, RIT_RGB, 20, 10);
    FeedSampleFrame(*sights.Add("sight2", {"Netgrab", 0, "Netgrab:127.0.0.1:1"}), RIT_GRAY, 8, 8, 1);
    InspectTaskType = 5;
    StartupScript = QStringLiteral("msgwin('开始')");
    BeforeInspectScript.clear();
    AfterInspectScript = QString();
    ASSERT_TRUE(WriteProjectFile(Path("r.ybx"), sights).ok);
    // Both globals are changed after the write, so the checks show the read setting them back from
    // the file.
    InspectTaskType = 0;
    StartupScript = QStringLiteral("x");
    HeadlessSights read;
    // Netgrab is listed as an available camera for this read, and the record is expected to open
    // from its stored link.
    read.cameras = {"Netgrab"};
    ASSERT_TRUE(ReadProjectFile(Path("r.ybx"), read, m_dir.path()).ok);
    EXPECT_EQ(InspectTaskType.load(), 5);
    EXPECT_EQ(StartupScript, QStringLiteral("msgwin('开始')"));
    // An after-inspect script written as a null QString reads back as empty.
    EXPECT_TRUE(AfterInspectScript.isEmpty());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.sights[1].openedFrom, QStringLiteral("Netgrab:127.0.0.1:1")) << "a Netgrab record keeps its link";
    EXPECT_EQ(read.sights[0].openedFrom, QStringLiteral("/img/一"));
    EXPECT_EQ(BodyBytes(read.View(0)), BodyBytes(a));
}

TEST_F(ProjectFile, VersionTable)
{
    // An empty message means the version is accepted. Versions 2.3 and 1.0 open, while a higher
    // major or a higher minor is refused with its own message.
    const struct {
        int major, minor;
        const char* message;
    } cases[] = {
        {2, 3, ""},
        {1, 0, ""},
        {3, 0, "文件主版本(3)不一致,当前软件支持的版本为: 2,3"},
        {1, 4, "文件次版本(4)不一致,当前软件支持的文件版本为: 2,3"},
        {2, 4, "文件次版本(4)不一致,当前软件支持的文件版本为: 2,3"},
    };
    for (const auto& c : cases) {
        const QString path = WriteItems("v.ybx", [&](ZkStream* s) {
            GoodHeader(s, c.major, c.minor);
            GoodSight(s);
        });
        HeadlessSights sights;
        const ProjectFileStatus status = ReadProjectFile(path, sights, m_dir.path());
        // The status is ok exactly when the expected message is empty.
        EXPECT_EQ(status.ok, *c.message == 0) << c.major << "." << c.minor;
        EXPECT_EQ(status.message, QString::fromUtf8(c.message));
        EXPECT_EQ(sights.Count(), *c.message ? 0 : 1) << "a refused version opens nothing";
    }
}

TEST_F(ProjectFile, CorruptFilesGiveTheGeneralMessage)
{
    // The startup script claims n bytes but stores "print(1)". That text is 8 bytes plus one,
    // which is 9, so 3 and 2^31-1 disagree with it, and 0 is below the 1 that even an empty script
    // takes.
    const auto scriptLength = [](int n) {
        return [n](ZkStream* s) {
            CDiskHelper::Write(s, "zol");
            CDiskHelper::Write(s, 2);
            CDiskHelper::Write(s, 3);
            CDiskHelper::Write(s, "brisvale");
            CDiskHelper::Write(s, 1);
            CDiskHelper::Write(s, n);
            CDiskHelper::Write(s, "print(1)");
        };
    };
    // Each case breaks a file at a single item, and every case must fail with the same general
    // message rather than a specific one.
    const struct {
        const char* what;
        std::function<void(ZkStream*)> items;
    } cases[] = {
        {"magic", [](ZkStream* s) { CDiskHelper::Write(s, "zob"); CDiskHelper::Write(s, 2); }},
        {"no magic", [](ZkStream* s) { CDiskHelper::Write(s, 7); }},
        {"maker", [](ZkStream* s) {
             CDiskHelper::Write(s, "zol"); CDiskHelper::Write(s, 2); CDiskHelper::Write(s, 3);
             // The maker string here is one letter short.
             CDiskHelper::Write(s, "brisval"); }},
        {"count 0", [](ZkStream* s) { GoodHeader(s, 2, 3, 0); }},
        {"count -1", [](ZkStream* s) { GoodHeader(s, 2, 3, -1); }},
        {"script length 0", scriptLength(0)},
        {"script length 2^31-1", scriptLength(0x7FFFFFFF)},
        {"script length short of its text", scriptLength(3)},
        {"truncated record", [](ZkStream* s) { GoodHeader(s); CDiskHelper::Write(s, "Mockgrab"); CDiskHelper::Write(s, 0); }},
        {"int for string", [](ZkStream* s) { GoodHeader(s); CDiskHelper::Write(s, 5); }},
        {"module name over its limit",
         [](ZkStream* s) { GoodHeader(s); CDiskHelper::Write(s, std::string(kMaxRecordTextBytes + 1, 'M')); }},
        {"two records announced, one there", [](ZkStream* s) { GoodHeader(s, 2, 3, 2); GoodSight(s); }},
        {"body of another tag", [](ZkStream* s) {
             // This is a complete camera record followed by an object tag other than the 609 that
             // a body opens with.
             GoodHeader(s); CDiskHelper::Write(s, "Mockgrab"); CDiskHelper::Write(s, 0); CDiskHelper::Write(s, "f");
             CDiskHelper::BEGIN_OBJ_OUT(s, 610); }},
    };
    for (const auto& c : cases) {
        HeadlessSights sights;
        // Every case overwrites the same c.ybx, so each read sees only its own items.
        const ProjectFileStatus status = ReadProjectFile(WriteItems("c.ybx", c.items), sights, m_dir.path());
        EXPECT_FALSE(status.ok) << c.what;
        EXPECT_EQ(status.message, QStringLiteral("打开文件错误")) << c.what;
    }
    HeadlessSights sights;
    EXPECT_EQ(ReadProjectFile(Path("missing.ybx"), sights, m_dir.path()).message, QStringLiteral("打开文件错误"));
    QFile raw(Path("raw.ybx"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // Plain bytes written with QFile rather than the tagged stream are also refused with the
    // general message.
    raw.write("Szol");
    raw.close();
    EXPECT_EQ(ReadProjectFile(Path("raw.ybx"), sights, m_dir.path()).message, QStringLiteral("打开文件错误"));
}

TEST_F(ProjectFile, FailedSaveKeepsTheOldFile)
{
    HeadlessSights sights;
    FeedSampleFrame(*sights.Add("sight1", {"Mockgrab", 0, "f"}), RIT_GRAY, 4, 4, 0);
    ASSERT_TRUE(WriteProjectFile(Path("keep.ybx"), sights).ok);
    const std::vector<std::uint8_t> before = FileBytes(Path("keep.ybx"));
    // A source one byte over kMaxSourceBytes makes the save fail with the save message, and the
    // earlier file must stay byte-identical.
    sights.sights[0].record.source = QString(int(kMaxSourceBytes) + 1, QLatin1Char('p'));
    EXPECT_EQ(WriteProjectFile(Path("keep.ybx"), sights).message, QStringLiteral("保存文件错误"));
    EXPECT_EQ(FileBytes(Path("keep.ybx")), before);
    sights.sights[0].record.source = QString(int(kMaxSourceBytes), QLatin1Char('p'));
    EXPECT_TRUE(WriteProjectFile(Path("keep.ybx"), sights).ok) << "a source may take the whole limit";
    // With a directory at the target path the save fails, the directory survives, and no temporary
    // file is left beside keep.ybx.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ybx"));
    EXPECT_FALSE(WriteProjectFile(Path("folder.ybx"), sights).ok);
    EXPECT_TRUE(QFileInfo(Path("folder.ybx")).isDir());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"keep.ybx"}) << "no temporary left";
}
