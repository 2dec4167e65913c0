// The result panes' logic without widgets: pages, report state, records, readings, strip, prompt placement.
#include "../app/TestFolder.h"
#include "FileSizeLimit.h"
#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CInspectImageListView.h"
#include "ReadingTable.h"
#include "RecordTableModel.h"
#include "ReportPaneState.h"
#include "ResultPageModel.h"
#include "TextCodec.h"
#include "TextFileWriter.h"
#include "TriggerPromptPlacement.h"
#include "ZkReadings.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <clocale>
#include <string>

namespace {

// The pages read numbers as the C library would under any locale: run them under a decimal comma.
class DecimalCommaLocale {
public:
    // Keeps a copy of the name setlocale reports for the current locale before switching, since
    // the pointer it returns may be overwritten by the next setlocale call. The destructor hands
    // that name back, so each test leaves the process locale as it found it.
    DecimalCommaLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

// Gives each test a fresh folder and a store over appvars.zoldb in it. Tests open the store for
// one category at a time and close it before opening it for another.
class StoreFixture : public ::testing::Test {
protected:
    bool Open(int category) { return m_store.Open(m_folder.Path("appvars.zoldb").toStdString(), category); }
    void SetText(const char* name, int index, const std::string& text)
    {
        // Looks the variable up by program name and index, with -1 passed for the scalar good. A
        // name missing from the store fails the test with that name rather than writing through
        // null. ASSERT_NE here returns only from this helper.
        __avm_field_* v = m_store.FindByProgramName(name, index);
        ASSERT_NE(v, nullptr) << name;
        m_store.SetFromText(v, text);
    }
    TestFolder m_folder;
    CAppVarsManager m_store;
};

// Flattens a page's field values in display order, so a whole page compares in one expectation.
QStringList Values(const ResultPageModel& page)
{
    QStringList values;
    for (const ResultPageField& f : page.Fields())
        values << f.value;
    return values;
}

using PageTest = StoreFixture;

// Each case opens the store for its type, feeds its results one after another and checks the page
// left by the last one. Under the decimal comma the measure page still shows 3.14159265 as
// 3.141593, with six decimals and a point. The serial page pads 42 to 0000042 but leaves the eight
// digits of 12345678 as they are. For type 2, the last value is 5 + 7 = 12 over both results,
// while the middle two show the last result's own 7 and -1.
TEST_F(PageTest, ResultsShowAsThePageOfEachTypeReadsThem)
{
    DecimalCommaLocale locale;
    struct Step {
        const char* name;
        int index;
        const char* text;
    };
    struct Case {
        int type;
        std::vector<std::vector<Step>> results;
        QString status;
        QStringList values;
        std::uint32_t colour;
    };
    const std::vector<Case> cases = {
        {1, {{{"good", -1, "true"}}, {{"good", -1, "false"}}, {{"good", -1, "true"}}}, "合格", {"3", "2", "1", "3"}, 0x00FF00},
        {1, {{{"good", -1, "true"}}, {{"good", -1, "false"}}}, "次品", {"2", "1", "1", "2"}, 0x0000FF},
        {3, {{{"m", 0, "3.14159265"}, {"m", 1, "2.5"}}}, "正在检测", {"3.141593", "2.5", "0", "0", "1"}, 0},
        {4, {{{"sn", 0, "42"}, {"dt", 0, "螺母"}, {"x", 0, "1.5"}}}, "0000042", {"螺母", "1.5", "0", "1"}, 0},
        {4, {{{"sn", 0, "12345678"}}}, "12345678", {"", "0", "0", "1"}, 0},
        {2, {{{"c", 0, "5"}, {"df", 0, "2"}}, {{"c", 0, "7"}, {"df", 0, "-1"}}}, "不足", {"2", "7", "-1", "12"}, 0},
        {2, {{{"c", 0, "1"}, {"df", 0, "0"}}}, "正常", {"1", "1", "0", "1"}, 0},
        {5, {{{"result", -1, "false"}, {"ag", 0, "30.5"}, {"oy", 0, "-2"}}}, "无效", {"0", "0", "30.5", "0", "-2", "1"}, 0},
        {0, {{}}, "正在测量", {"1"}, 0},
    };
    // The same store file serves every case. Closing it at the end of each case lets the next Open
    // switch category.
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(c.type));
        ResultPageModel page(c.type);
        page.InitDialog();
        page.ShowInspecting();
        int count = 0;
        for (const std::vector<Step>& result : c.results) {
            for (const Step& s : result)
                SetText(s.name, s.index, s.text);
            // The count is raised before the call, so the first result is reported as 1 and the
            // last as the number of results.
            page.UpdateResult(++count, m_store);
        }
        EXPECT_EQ(page.Status(), c.status) << c.type;
        EXPECT_EQ(Values(page), c.values) << c.type;
        EXPECT_EQ(page.TextColour(), c.colour) << c.type;
        m_store.Close();
    }
}

// After one passing result is undone the page shows 0, 1, 0, 1. ShowIdle must then bring back the
// 0x123456 set before the run, not the colour the verdict painted.
TEST_F(PageTest, IdleRestoresTheConfiguredColourAndUndoTakesBackOnlyTheCount)
{
    ASSERT_TRUE(Open(1));
    ResultPageModel page(1);
    page.SetConfiguredTextColour(0x123456);
    page.ShowInspecting();
    SetText("good", -1, "true");
    page.UpdateResult(1, m_store);
    page.UndoResult(m_store);
    EXPECT_EQ(page.Status(), "撤销");
    EXPECT_EQ(Values(page), QStringList({"0", "1", "0", "1"}));  // the total no longer equals the count
    page.ShowIdle();
    EXPECT_EQ(page.Status(), "待机");
    EXPECT_EQ(page.TextColour(), 0x123456u);
}

// Captions come from the display names in the store file. The count of 7 given before
// ShowInspecting is still reported afterwards, so starting a run does not reset it.
TEST_F(PageTest, LabelsTakeTheStoreDisplayNamesAndTheMeasureCountOutlivesTheRunStart)
{
    ResultPageModel measure(3);
    ASSERT_TRUE(measure.ReloadFieldNames(m_folder.Path("appvars.zoldb").toStdString()));
    EXPECT_EQ(measure.Fields()[3].caption, "测量值4");
    EXPECT_EQ(measure.Fields()[4].caption, "检测次数");
    ASSERT_TRUE(Open(3));
    measure.UpdateResult(7, m_store);
    measure.ShowInspecting();
    EXPECT_EQ(measure.InspectionCount(), 7);
    ResultPageModel other(5);
    // m_store still holds the file opened above, so this reload returns false and the type 5 page
    // keeps its built-in first caption.
    EXPECT_FALSE(other.ReloadFieldNames(m_folder.Path("appvars.zoldb").toStdString()));  // held open: unchanged
    EXPECT_EQ(other.Fields()[0].caption, "水平位置");
}

using ReportStateTest = StoreFixture;

// The state counts results of every category but gives each page only the results of its own type.
// Here a category 3 result raises the count to 1 and asks for a sound with task type 3, while page
// 1 stays at 0.
TEST_F(ReportStateTest, CountsEveryResultButShowsOnlyThoseOfItsTypeAndAsksOneSoundAtATime)
{
    ReportPaneState state;
    state.ApplyAppearance(ReportAppearance{}, true);
    state.ShowPage(1);
    state.ShowInspecting();
    ASSERT_TRUE(Open(3));  // another category
    auto sound = state.UpdateResult(m_store);
    EXPECT_EQ(state.ResultCount(), 1);
    EXPECT_EQ(state.Page(1).InspectionCount(), 0);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->taskType, 3);
    // The last result was not of the shown page's type, so there is nothing for the page to take
    // back.
    EXPECT_FALSE(state.UndoResult(m_store));
    m_store.Close();
    ASSERT_TRUE(Open(1));
    SetText("good", -1, "true");
    sound = state.UpdateResult(m_store);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->pass, 1);
    // Page 1 shows 2 after its first own result: the state's total of one category 3 result and
    // one category 1 result, not the number of its own.
    EXPECT_EQ(state.Page(1).InspectionCount(), 2);
    state.SetPlaying(true);
    // While a sound is marked playing, a result still counts but asks for no sound. This third
    // result raises the count to 3, and the undo below brings it back to 2.
    EXPECT_FALSE(state.UpdateResult(m_store));
    EXPECT_TRUE(state.UndoResult(m_store));
    EXPECT_EQ(state.ResultCount(), 2);
    state.ShowPage(7);
    // A page number the state has no page for leaves no current page.
    EXPECT_EQ(state.CurrentPage(), nullptr);
    // The file name depends on task type and pass: type 1 failing gives N1 and type 4 passing
    // gives T1, both under resource/wavs of the given folder.
    EXPECT_EQ(ResultSoundFile("/p", 1, 0), "/p/resource/wavs/N1.wav");
    EXPECT_EQ(ResultSoundFile("/p", 4, 1), "/p/resource/wavs/T1.wav");
}

// Each pair of horizontal and vertical settings maps to label flags. The pair 3, 9, which matches
// none of the tested settings, gets the same flags as 256, 1.
TEST(ReportAppearance, AlignmentsMapToLabelFlags)
{
    EXPECT_EQ(ReportAlignFlags(512, 2), 0x2 | 0x10);
    EXPECT_EQ(ReportAlignFlags(1024, 4), 0x4 | 0x20);
    EXPECT_EQ(ReportAlignFlags(256, 1), 0x1 | 0x8);
    EXPECT_EQ(ReportAlignFlags(3, 9), 0x1 | 0x8);
}

class RecordTest : public StoreFixture {
protected:
    // The placeholder file makes records/ present before the first row is written. The pinned
    // clock gives every row and file name the time 2024-05-06 07:08:09, so the file is
    // dat20240506070809.txt.
    void SetUp() override
    {
        m_folder.Write("records/.keep", "");
        m_model.SetClock([this] { return m_now; });
        ASSERT_TRUE(Open(1));
    }
    QDateTime m_now{QDate(2024, 5, 6), QTime(7, 8, 9)};
    RecordTableModel m_model;
};

TEST_F(RecordTest, RowsGoToTheRecordFileInThePinnedFormat)
{
    // The second setting is false here and true in the next test, where it gives one file per row.
    // Here both rows share one file.
    m_model.SetSettings({true, false, QStringLiteral("records")});
    m_model.ResetColumns(1, &m_store, std::string());
    EXPECT_EQ(m_model.Headings(), QStringList({"序号", "时间", "合格"}));
    SetText("good", -1, "true");
    ASSERT_TRUE(m_model.AddRecord(m_store));
    SetText("good", -1, "false");
    ASSERT_TRUE(m_model.AddRecord(m_store));
    // Each cell is followed by a comma, a space and a tab, and each row ends in CR LF. Both rows
    // carry the pinned time.
    EXPECT_EQ(m_folder.Read("records/dat20240506070809.txt"),
              QByteArray("1, \t2024-05-06 07:08:09, \ttrue, \t\r\n2, \t2024-05-06 07:08:09, \tfalse, \t\r\n"));

    // the undo writes the last row back into the store and leaves the file alone
    SetText("good", -1, "true");
    // Taking back the last row writes its false over the true just set and drops the model to one
    // row. The file's two lines stay in place.
    ASSERT_TRUE(m_model.UndoLastRecord(m_store));
    EXPECT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(m_store.GetValueText("good", -1), "false");
    EXPECT_EQ(m_folder.Read("records/dat20240506070809.txt").count('\n'), 2);
    m_store.Close();
    CAppVarsManager other;
    ASSERT_TRUE(other.Open(m_folder.Path("appvars.zoldb").toStdString(), 2));
    // The columns were reset for category 1, so a store opened for category 2 is refused for both
    // a new row and an undo.
    EXPECT_FALSE(m_model.AddRecord(other));
    EXPECT_FALSE(m_model.UndoLastRecord(other));
}

TEST_F(RecordTest, OneFilePerRecordNamesTheFileByRow)
{
    m_model.SetSettings({true, true, QString()});
    m_model.ResetColumns(1, nullptr, m_folder.Path("other.zoldb").toStdString());
    for (int i = 0; i < 3; ++i)
        m_model.AddRecord(m_store);
    // Rows are numbered from 1, so the third AddRecord writes dat20240506070809_3.txt holding only
    // row 3. good was never set here, and the row reads false.
    EXPECT_EQ(m_folder.Read("records/dat20240506070809_3.txt"), QByteArray("3, \t2024-05-06 07:08:09, \tfalse, \t\r\n"));
}

TEST(RecordFiles, FolderAndNames)
{
    // An empty name or the relative name records is placed under the program folder. Other names,
    // whether relative like Records or absolute, are returned as given.
    EXPECT_EQ(RecordFolder("", "/app"), "/app/records");
    EXPECT_EQ(RecordFolder("records", "/app"), "/app/records");
    EXPECT_EQ(RecordFolder("Records", "/app"), "Records");
    EXPECT_EQ(RecordFolder("/data/rec", "/app"), "/data/rec");
    EXPECT_EQ(RecordFilePath("/f", "20240506070809", 3, true), "/f/dat20240506070809_3.txt");
    EXPECT_EQ(RecordFilePath("/f", "20240506070809", 3, false), "/f/dat20240506070809.txt");
}

TEST(RecordFiles, AShortWriteIsTakenBackWhole)
{
    TestFolder folder;
    const QString path = folder.Path("dat.txt");
    const std::string row1 = "1, \t2024-05-06 07:08:09, \ttrue, \t\r\n";
    const std::string row2(80, 'x');
    // The limit of row1 plus 20 bytes lets the first row through but stops the 80-byte second row
    // part way. The lambda returns the second write's error only when the file was opened and the
    // write failed, and 1 or 2 otherwise, so EFBIG shows the size limit was the cause. Afterwards
    // the file holds row1 alone, with no partial bytes of row2.
    const int code = RunWithFileSizeLimit(row1.size() + 20, [&] {
        if (!WriteRecordLine(path, row1, false).ok)
            return 1;
        const RecordWriteStatus second = WriteRecordLine(path, row2, false);
        return second.opened && !second.ok ? second.error : 2;
    });
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(folder.Read("dat.txt"), QByteArray::fromStdString(row1));

    // With only 10 bytes allowed, the one-file-per-row write also fails with EFBIG.
    const int fresh = RunWithFileSizeLimit(10, [&] { return WriteRecordLine(folder.Path("one.txt"), row2, true).error; });
    EXPECT_EQ(fresh, EFBIG);
    EXPECT_FALSE(folder.Exists("one.txt"));  // one file per row: a failed row leaves none
    // A file in a folder that does not exist is never opened.
    EXPECT_FALSE(WriteRecordLine(folder.Path("missing/dat.txt"), row1, false).opened);
}

TEST(RecordFiles, ALineTornByAKillIsDroppedBeforeTheNextAppend)
{
    TestFolder folder;
    const QString path = folder.Path("dat.txt");
    const std::string row1 = "1, \tok, \t\r\n";
    ASSERT_TRUE(WriteRecordLine(path, row1, false).ok);
    // the child's second write runs into its size limit with SIGXFSZ at its default: it dies
    // part way through the line, as under a SIGKILL, with 20 bytes of it written
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child turns off core files so that being killed leaves none. It then caps its file
        // size at row1 plus 20 bytes, so the second line is cut 20 bytes in.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlim_t bytes = row1.size() + 20;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteRecordLine(path, "2, \thalf-written line that never ends, \t\r\n", false);
        ::_exit(0);
    }
    int status = 0;
    // The parent checks that the child died by a signal and that the file ends with exactly those
    // 20 torn bytes.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(folder.Read("dat.txt").size(), static_cast<int>(row1.size() + 20));
    const std::string row3 = "3, \tnext, \t\r\n";
    // The next append first cuts the torn tail back to the last CR LF, so the file becomes row1
    // followed by row3.
    ASSERT_TRUE(WriteRecordLine(path, row3, false).ok);
    EXPECT_EQ(folder.Read("dat.txt"), QByteArray::fromStdString(row1 + row3));
    // a file holding no whole line at all starts afresh
    folder.Write("torn.txt", QByteArray(5000, 'x') + "\r");
    // A file of 5000 bytes ending in a lone CR holds no CR LF at all, so the append replaces its
    // whole content with row3.
    ASSERT_TRUE(WriteRecordLine(folder.Path("torn.txt"), row3, false).ok);
    EXPECT_EQ(folder.Read("torn.txt"), QByteArray::fromStdString(row3));
    // the last CR LF found across the boundary of two reads
    const QByteArray kept = QByteArray(4095, 'y') + "\r\n";
    // The kept part is 4095 bytes of y plus CR LF, 4097 bytes, followed by 4095 bytes with no line
    // end, 8192 bytes in all. Only those trailing 4095 bytes are dropped before row3 is added.
    folder.Write("straddle.txt", kept + QByteArray(4095, 'z'));
    ASSERT_TRUE(WriteRecordLine(folder.Path("straddle.txt"), row3, false).ok);
    EXPECT_EQ(folder.Read("straddle.txt"), kept + QByteArray::fromStdString(row3));
}

TEST_F(RecordTest, AFailedExportKeepsTheOldFile)
{
    m_model.ResetColumns(1, &m_store, std::string());
    for (int i = 0; i < 50; ++i)
        m_model.AddRecord(m_store);
    m_folder.Write("export.txt", "old");
    const QString path = m_folder.Path("export.txt");
    // Fifty rows cannot be exported in 300 bytes. The failed export leaves the earlier file's
    // three bytes as they were.
    EXPECT_EQ(RunWithFileSizeLimit(300, [&] { return m_model.ExportRecords(path) ? 0 : 1; }), 1);
    EXPECT_EQ(m_folder.Read("export.txt"), QByteArray("old"));
    ASSERT_TRUE(m_model.ExportRecords(path));
    const QList<QByteArray> lines = m_folder.Read("export.txt").split('\n');
    EXPECT_EQ(lines[0], QByteArray(57, '#') + '\r');
    EXPECT_EQ(lines[4], QByteArray::fromStdString(TextCodec::Utf8ToGbk("序号, \t时间, \t合格, \t\r")));
    // Splitting on LF gives four lines before the headings, the headings at index 4, fifty rows,
    // and the empty piece after the final LF: 56 in all.
    EXPECT_EQ(lines.size(), 4 + 1 + 50 + 1);
}

// Under the decimal comma, reals still use a point and six decimals, and every text ends in a
// comma and a space. Sizes are written as bracketed integer pairs, and points, lines, rectangles
// and ellipses as bracketed reals. The reading at index k takes the kth type name in the list.
TEST(Readings, ValueTextsOfEveryType)
{
    DecimalCommaLocale locale;
    ZkReadings r;
    r.SetInt("i", 12);
    r.SetInt64("big", 5000000000LL);
    r.SetReal("len", 12.5);
    r.SetText("code", "AB12");
    r.SetColor("rgb", 1, 2, 3);
    r.SetNumbers("size", ZRD_SIZE, {3, 4, 5, 6});
    r.SetPoints("pt", {1.5, 2});
    r.SetQuads("ln", ZRD_LINE, {1, 2, 3, 4});
    r.SetQuads("rc", ZRD_RECT, {0, 0, 10, 5});
    r.SetQuads("el", ZRD_ELLIPSE, {5, 5, 2, 1});
    const QStringList expected = {"12, ", "5000000000, ", "12.500000, ", "AB12, ", "(1,2,3), ", "(3,4), (5,6), ",
                                  "(1.500000,2.000000), ", "(1.000000,2.000000,3.000000,4.000000), ",
                                  "(0.000000,0.000000,10.000000,5.000000), ", "(5.000000,5.000000,2.000000,1.000000), "};
    const QStringList names = {"整数", "大整数", "实数", "字符串", "颜色", "尺寸", "点", "线", "矩形", "椭圆"};
    ASSERT_EQ(r.Count(), 10);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(ReadingValueText(&r, k), expected[k]) << k;
        EXPECT_EQ(ReadingTypeName(zrdGetType(&r, k)), names[k]) << k;
    }
    // Type 10, beyond the ten tested types, gets its own fallback name.
    EXPECT_EQ(ReadingTypeName(10), "未知");
}

TEST(Readings, ExportHasFourHeaderLinesCaptionsAndOneLinePerRow)
{
    TestFolder folder;
    const std::vector<ReadingRow> rows = {{"ml1", "长度", "12.500000, ", "实数"}, {"ma1", "角度", "30, ", "整数"}};
    ASSERT_TRUE(ExportReadings(folder.Path("r.txt"), rows, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    const QByteArray bytes = folder.Read("r.txt");
    // Four header lines and the caption line come first, so the second row sits at index 6: 4 + 1
    // + 2 = 7 lines, plus the empty piece after the final LF.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 8);  // seven lines, each ended by CR LF
    EXPECT_EQ(lines[2], QByteArray("#\xb5\xbc\xb3\xf6\xc8\xd5\xc6\xda: 2024-05-06 07:08:09\r"));  // GBK
    EXPECT_EQ(lines[6], QByteArray("ma1\t\t\xbd\xc7\xb6\xc8\t\t30, \r"));
    // An export into a missing folder returns false.
    EXPECT_FALSE(ExportReadings(folder.Path("missing/r.txt"), rows, QDateTime::currentDateTime()));
}

TEST(TriggerPrompt, PlacementTable)
{
    // Unset positions centre the window: (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350. A
    // position that would run past the edges is pulled back to 1000 - 200 = 800 and 800 - 100 =
    // 700.
    const QSize area(1000, 800), window(200, 100);
    struct Case {
        int x, y;
        QPoint at;
    };
    const Case cases[] = {
        {-1, -1, {400, 350}},  // first use: centred on the area's size
        {0, 50, {400, 50}},    // 0 counts as unset
        {300, 200, {300, 200}},
        {950, 790, {800, 700}},  // pulled back to end at the edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerPromptPlacement(c.x, c.y, area, window), c.at) << c.x << "," << c.y;
    // When the window is wider and taller than the area, the position falls to 0, 0, even though x
    // was given as 300.
    EXPECT_EQ(TriggerPromptPlacement(300, -1, QSize(150, 80), window), QPoint(0, 0));  // larger than the area
}

}  // namespace
