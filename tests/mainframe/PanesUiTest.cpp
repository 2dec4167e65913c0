// The result panes as widgets: appearance, result sounds through an ALSA file sink, the inspection
// strip by pixels, the import, the trigger prompt, and a manual run end to end through the main window.
#include "../camera/CameraTestSupport.h"
#include "../run/RunTestSupport.h"
#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CChildFrame.h"
#include "CDlgTrigger.h"
#include "CPageCalcElem2.h"
#include "CPageCeKeys.h"
#include "ElementFactory.h"
#include "CInspectImageListView.h"
#include "CLabelUrl.h"
#include "CMainFrame.h"
#include "CNaviImage.h"
#include "CPageDisp.h"
#include "CPageDispStandby.h"
#include "CPageInspectImagelist.h"
#include "CPageThumbImage.h"
#include "CPaneOutput.h"
#include "CPageOutput.h"
#include "LogPageModel.h"
#include "ModalAnswer.h"
#include "ScriptPageHost.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"
#include "CCanvasWidget.h"
#include "CQuelmarkApp.h"
#include "ReadingTable.h"
#include <QTableWidget>
#include "CSightView.h"
#include "ProfileKeys.h"
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"
#include "RecordTableModel.h"
#include "ScriptGlobals.h"
#include "SeamDoubles.h"
#include "Settings.h"

#include <QDirIterator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTabWidget>

#include <gtest/gtest.h>

// Sanitizer hook naming leaks to suppress: reports whose stack passes through libfontconfig are
// not counted against these tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using namespace ProfileKeys;

// Copies every file under from into to at the same relative path, creating the folders it needs.
// An existing target is removed first because QFile::copy does not overwrite.
void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

// The resource tree in the source checkout, located through the QUEL_SOURCE_DIR macro.
QString SourceResource() { return QStringLiteral(QUEL_SOURCE_DIR "/res/zol/resource"); }

// The samples of a wav file's data chunk: what the sink receives when it plays.
QByteArray WavData(const QString& name)
{
    // Skips the 4-byte chunk id and the 4-byte size that follow the first data marker. A missing
    // file or a missing marker gives empty bytes.
    QFile file(SourceResource() + QStringLiteral("/wavs/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const int at = bytes.indexOf("data");
    return at < 0 ? QByteArray() : bytes.mid(at + 8);
}

// ALSA's default device becomes a file sink; alsa-lib reads the variable at every open.
class AlsaFileSink {
public:
    // Writes an ALSA config whose default device is the file plugin over a null device, appending
    // raw samples through cat to sink.raw, and points ALSA_CONFIG_PATH at it. The old sink is
    // removed first so Bytes sees only this test's sound. The variable's previous value is kept
    // for the destructor.
    explicit AlsaFileSink(const QString& folder) : m_sink(folder + QStringLiteral("/sink.raw")), m_previous(qgetenv("ALSA_CONFIG_PATH"))
    {
        QFile::remove(m_sink);
        const QString conf = folder + QStringLiteral("/alsa.conf");
        QFile file(conf);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("pcm.!default { type file slave.pcm { type null } file \"|cat >> %1\" format \"raw\" }\n")
                           .arg(m_sink)
                           .toUtf8());
        qputenv("ALSA_CONFIG_PATH", conf.toUtf8());
    }
    ~AlsaFileSink() { qputenv("ALSA_CONFIG_PATH", m_previous); }
    // Reads whatever has reached the sink so far. Before any sound has played the file is absent,
    // and this gives empty bytes.
    QByteArray Bytes() const
    {
        QFile file(m_sink);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_sink;
    QByteArray m_previous;
};

class PaneFixture : public ::testing::Test {
protected:
    // Program globals are reset before each test. The sound files are copied into the test's
    // program folder, where a test can also delete one.
    void SetUp() override
    {
        ResetProgramGlobals();
        CopyTree(SourceResource() + QStringLiteral("/wavs"), m_folder.Path(QStringLiteral("resource/wavs")));
    }
    bool OpenStore(int category)
    {
        return m_store.Open(m_folder.Path(QStringLiteral("appvars.zoldb")).toStdString(), category);
    }
    // Sets the store's boolean good, which the quality page's verdict and sound follow in these
    // tests.
    void SetGood(bool good) { m_store.SetBool(m_store.FindByProgramName("good", -1), good); }
    // A shown main window with the default folder's one sight, active; null when it cannot be made.
    std::unique_ptr<CMainFrame> FrameWithDefaultSight()
    {
        CopyTree(SourceResource() + QStringLiteral("/defacam"), m_folder.Path(QStringLiteral("resource/defacam")));
        auto frame = std::make_unique<CMainFrame>();
        if (!frame->LoadFrame())
            return nullptr;
        frame->show();
        // Startup creates the sights of the copied default camera folder. Anything other than
        // exactly one sight makes the helper give up.
        frame->CreateStartupCameraSights(0);
        CQuelmarkApp* app = CQuelmarkApp::Instance();
        if (app->GetSightCount() != 1)
            return nullptr;
        CChildFrame* sight = app->GetSight(0);
        // The sight is made active in the MDI area and also reported to the frame directly, so the
        // panes bind to it without waiting for an activation event.
        frame->MdiArea()->setActiveSubWindow(sight);
        frame->OnSightActivated(sight->GetSightView(), sight->GetCamera(), sight->GetProfileIndex());
        return frame;
    }

    ProgramFolder m_folder;
    CAppVarsManager m_store;
};

using ReportPaneTest = PaneFixture;

// The appearance keys are written before the pane is built, so its constructor reads them. Each of
// the six pages' status labels then shows alignment 512, 2 as the flags 0x2 | 0x10, as
// ReportAlignFlags maps them.
TEST_F(ReportPaneTest, AppearanceReachesTheStatusLabels)
{
    ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("inspcect_display_align_hori"), 512);
    ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("inspcect_display_align_vert"), 2);
    ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("inspcect_display_font_style"), 0x201);
    ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("inspcect_display_back_color"), 0x00FF00);
    CPaneReport pane(nullptr);
    for (int type = 0; type < 6; ++type) {
        const CLabelUrl* label = pane.Page(type)->StatusLabel();
        EXPECT_EQ(label->Alignment(), 0x2 | 0x10);
        EXPECT_TRUE(label->TextFont().bold());
        EXPECT_EQ(label->FillColor(), QColor(0, 255, 0));
    }
    ProfileWriteInt(QStringLiteral("APPEARANCE"), QStringLiteral("inspcect_display_font_style"), 0);
    pane.LoadAppearance();
    EXPECT_NE(pane.Page(1)->StatusLabel()->FillColor(), QColor(0, 255, 0));  // the button face
    // No page was ever shown, so the standby page is still current.
    EXPECT_EQ(pane.CurrentPageWidget(), pane.StandbyPage());
}

// Plays a result's sound at once, as the pane's own posted request would.
void PlaySoundNow(CPaneReport& pane, int taskType, int pass)
{
    // sendEvent delivers the request synchronously, so the sound has started, or failed to start,
    // by the time this returns.
    CAppMessageEvent request(MsgPlayResultSound, taskType, pass);
    QCoreApplication::sendEvent(&pane, &request);
}

TEST_F(ReportPaneTest, ResultSoundsArriveWholeAndOneAtATime)
{
    AlsaFileSink sink(m_folder.Path());
    WriteProfileInt(kEnableAudioReminder, 1);
    CPaneReport pane(nullptr);
    ASSERT_TRUE(OpenStore(1));
    pane.ShowPage(1);
    pane.ShowInspecting();
    QByteArray expected;
    // Each call sets the verdict, feeds the given number of results and adds one sound's samples
    // to what the sink should hold. It then waits until the sink holds that much and the pane has
    // stopped playing. Two passing results add only one G1, because the second arrives while the
    // first is playing.
    const auto result = [&](bool good, int results) {
        SetGood(good);
        for (int i = 0; i < results; ++i)
            pane.UpdateResult(&m_store);  // a second request finds the first one's sound playing
        expected += WavData(good ? "G1.wav" : "N1.wav");
        ASSERT_TRUE(WaitFor([&] { return sink.Bytes().size() >= expected.size() && !pane.State().Playing(); }));
    };
    result(true, 2);
    result(false, 1);
    result(true, 1);
    EXPECT_EQ(sink.Bytes(), expected);
    // The second of the first two results asked for no sound but still counted: 2 + 1 + 1 = 4.
    EXPECT_EQ(pane.State().ResultCount(), 4);

    // a missing sound file plays nothing and leaves the pane free for the next one
    QFile::remove(m_folder.Path(QStringLiteral("resource/wavs/N1.wav")));
    // N1 is the file for task 1 failing. With it gone, the pane does not stay marked playing.
    PlaySoundNow(pane, 1, 0);
    EXPECT_FALSE(pane.State().Playing());
}

TEST_F(ReportPaneTest, WithoutASoundDeviceNothingPlays)
{
    // The default device is pointed at a hardware card the test expects to be absent, so opening
    // it fails. The variable is set back by hand at the end.
    const QByteArray previous = qgetenv("ALSA_CONFIG_PATH");
    m_folder.Write(QStringLiteral("nodevice.conf"), "pcm.!default { type hw card 97 device 0 }\n");
    qputenv("ALSA_CONFIG_PATH", m_folder.Path(QStringLiteral("nodevice.conf")).toUtf8());
    WriteProfileInt(kEnableAudioReminder, 1);
    CPaneReport pane(nullptr);
    PlaySoundNow(pane, 1, 1);
    EXPECT_FALSE(pane.State().Playing());
    // Task type 0 is tried as well, and neither request leaves the pane playing.
    PlaySoundNow(pane, 0, 0);
    EXPECT_FALSE(pane.State().Playing());
    qputenv("ALSA_CONFIG_PATH", previous);
}

TEST_F(ReportPaneTest, APaneDestroyedMidSoundIsToldNothing)
{
    AlsaFileSink sink(m_folder.Path());
    WriteProfileInt(kEnableAudioReminder, 1);
    auto pane = std::make_unique<CPaneReport>(nullptr);
    // The sound is still in progress when the pane is destroyed. The next 300 ms of events are
    // then processed in slices of at most 20 ms, so any queued completion would be delivered.
    PlaySoundNow(*pane, 1, 1);
    ASSERT_TRUE(pane->State().Playing());
    pane.reset();
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    SUCCEED();  // under ASan a late callback into the freed pane would fail here
}

QColor PixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

TEST_F(PaneFixture, InspectionStripFramesEachImageInItsVerdictColour)
{
    CPageInspectImagelist page;
    page.resize(600, 100);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.Strip()->GetCanvasName(), "my quel inspect image navi");
    // The strip has four slots. The three images fill the last three slots in push order, leaving
    // the first white, and the null push adds nothing.
    ASSERT_EQ(page.Strip()->Slots().size(), 4u);
    const ImageHolder a = MakeFilled(RIT_RGB, 320, 240, 60), b = MakeFilled(RIT_RGB, 320, 240, 120),
                      c = MakeFilled(RIT_RGB, 1920, 1080, 180);
    page.Strip()->PushImage(a.get(), 1);
    page.Strip()->PushImage(b.get(), 2);
    page.Strip()->PushImage(c.get(), 0);
    page.Strip()->PushImage(nullptr, 1);  // nothing
    // The grab is scaled to 600 x 100 so the fixed coordinates hold whatever the device pixel
    // ratio. Slots start 130 pixels apart; each is sampled one pixel inside its left edge for the
    // frame colour and 62 pixels in for the image. Verdict 1 frames green, 2 frames red, and 0
    // gets neither colour.
    const QImage shot = page.Canvas()->grab().toImage().scaled(600, 100);
    const int lefts[] = {42, 172, 302, 432};
    const int centreX = 62, centreY = 50;
    EXPECT_EQ(PixelAt(shot, lefts[0] + centreX, centreY), QColor(255, 255, 255)) << "empty";
    EXPECT_EQ(PixelAt(shot, lefts[1] + 1, centreY), QColor(0, 255, 0));
    EXPECT_EQ(PixelAt(shot, lefts[1] + centreX, centreY), QColor(60, 60, 60));
    EXPECT_EQ(PixelAt(shot, lefts[2] + 1, centreY), QColor(255, 0, 0));
    EXPECT_EQ(PixelAt(shot, lefts[2] + centreX, centreY), QColor(120, 120, 120));
    const QColor plain = PixelAt(shot, lefts[3] + 1, centreY);
    EXPECT_NE(plain, QColor(0, 255, 0));
    EXPECT_NE(plain, QColor(255, 0, 0));
    EXPECT_EQ(PixelAt(shot, lefts[3] + centreX, centreY), QColor(180, 180, 180));
}

TEST_F(PaneFixture, ImportBuildsThumbnailsOfTheSightsImagesOnly)
{
    ScopedSeamDoubles seams;
    QDir(m_folder.Path()).mkpath(QStringLiteral("logimg"));
    ProfileWriteText(QStringLiteral("COMMON"), QStringLiteral("log_image_path"), QStringLiteral("logimg"));
    // Three bitmaps are named for sight a. The text file is not an image, and a_b_ belongs to
    // another name, so neither of those counts.
    for (int i = 0; i < 3; ++i)
        WriteFilled(m_folder.Path(QStringLiteral("logimg/a_20240506070809_%1.bmp").arg(i)), RIT_GRAY, 40, 30, 50 * i);
    m_folder.Write(QStringLiteral("logimg/a_20240506070809_3.txt"), "not an image");
    WriteFilled(m_folder.Path(QStringLiteral("logimg/a_b_20240506070809_0.bmp")), RIT_GRAY, 40, 30, 9);
    CPageThumbImage page;
    page.resize(600, 100);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.Strip()->GetCanvasName(), "my quel image navi");
    page.Strip()->LoadFolder(QStringLiteral("a"), false);
    page.ImportImages(QStringLiteral("a"), nullptr);
    EXPECT_EQ(page.Strip()->Files().size(), 3u);
    page.ImportImages(QStringLiteral("a"), nullptr);  // the first import's thumbnails go first
    // After the second import the strip still holds three files, and tmp holds six files named
    // __a_*.
    EXPECT_EQ(page.Strip()->Files().size(), 3u);
    EXPECT_EQ(QDir(m_folder.Path(QStringLiteral("tmp"))).entryList({QStringLiteral("__a_*")}, QDir::Files).size(), 6);
    // Neither import put up a message box.
    EXPECT_TRUE(seams.boxes.asked.empty());
    ProfileWriteText(QStringLiteral("COMMON"), QStringLiteral("log_image_path"), QStringLiteral("empty"));
    QDir(m_folder.Path()).mkpath(QStringLiteral("empty"));
    // With the image folder pointed at an empty directory, the import puts up exactly one message
    // box.
    page.ImportImages(QStringLiteral("a"), nullptr);
    ASSERT_EQ(seams.boxes.asked.size(), 1u);
    EXPECT_EQ(seams.boxes.asked[0].text, "当前检测图像记录目录没有图像.");
}

// Counts the undo requests the prompt posts.
class UndoCounter : public QObject {
public:
    int count = 0;
    int lastTaskType = -1;

protected:
    void customEvent(QEvent* event) override
    {
        // Only MsgUndoLastResult messages are counted; the task type is read from the message's
        // LParam.
        if (auto* m = dynamic_cast<CAppMessageEvent*>(event); m && m->Message() == MsgUndoLastResult) {
            ++count;
            lastTaskType = static_cast<int>(m->LParam());
        }
    }
};

TEST_F(PaneFixture, PromptIsTranslucentModalAndComesBackWhereItWasClosed)
{
    UndoCounter window;
    DlgTriggerPromptHost host;
    std::vector<bool> answers;
    // Opens the prompt for window with task type 1 and records each answer in order. The prompt is
    // application modal, drawn at 158/255 opacity, and has no close button.
    const auto open = [&] { host.Open({&window, 1}, [&](bool next) { answers.push_back(next); }); };
    open();
    ASSERT_TRUE(host.IsOpen());
    CDlgTrigger* dialog = host.Dialog();
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_NEAR(dialog->windowOpacity(), 158.0 / 255.0, 0.01);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    for (int i = 0; i < 3; ++i)
        dialog->CorrectButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.count, 3);
    EXPECT_EQ(window.lastTaskType, 1);
    EXPECT_TRUE(host.IsOpen());
    dialog->move(300, 200);
    // The end button answers false, closes the prompt and saves where it stood, so the next open
    // appears at 300, 200.
    dialog->EndButton()->click();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(host.IsOpen());
    EXPECT_EQ(ReadProfileInt(kTriggerWinPosX), 300);

    open();
    EXPECT_EQ(host.Dialog()->frameGeometry().topLeft(), QPoint(300, 200));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return answers true.
    QCoreApplication::sendEvent(host.Dialog(), &enter);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    open();
    host.Close();  // closed by the run: no answer
    // Processing events shows that no queued answer arrives after a Close: the answers stay at
    // two.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), 2u);
}

// The readings follow the active sight's elements and forget a sight that closes.
TEST_F(PaneFixture, ReadingsFollowTheActiveSightAndForgetAClosedOne)
{
    ScopedSeamDoubles seams;
    CQuelmarkApp* app = CQuelmarkApp::Instance();
    auto frame = FrameWithDefaultSight();
    ASSERT_NE(frame, nullptr);
    CChildFrame* sight = app->GetSight(0);
    CSightView* view = sight->GetSightView();
    // The reading pane follows the sight the fixture made active.
    EXPECT_EQ(frame->ReadingPane()->Table().View(), view);
    view->SetViewType(-5, 0);
    view->CreateTool(358, false);  // blobs: MsgElementAdded rebuilds the rows
    QCoreApplication::processEvents();
    const std::vector<ReadingRow>& rows = frame->ReadingPane()->Table().Rows();
    // The new element's readings include count, an integer still at 0, and the list widget has one
    // row per reading row.
    ASSERT_GE(rows.size(), 5u);
    const auto count = std::find_if(rows.begin(), rows.end(), [](const ReadingRow& r) { return r.tag == "count"; });
    ASSERT_NE(count, rows.end());
    EXPECT_EQ(count->typeName, "整数");
    EXPECT_EQ(count->value, "0, ");
    EXPECT_EQ(frame->ReadingPane()->List()->rowCount(), static_cast<int>(rows.size()));
    ProjectModified = false;
    // A readings-changed message naming the view marks the project modified.
    PostAppMessage(frame.get(), MsgReadingsChanged, reinterpret_cast<std::intptr_t>(view), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ProjectModified);

    // Once every sight is closed the pane drops its view, and a later message carrying no view
    // leaves the rows empty.
    app->CloseAllSights();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ReadingPane()->Table().View(), nullptr);
    PostAppMessage(frame.get(), MsgReadingsChanged, 0, 0);  // a late message reads no freed view (ASan)
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->ReadingPane()->Table().Rows().empty());
    frame.reset();
}

TEST_F(PaneFixture, CalculatorEvaluatesTheActiveSightsReadingsAndIsClearedWithTheLastSight)
{
    ScopedSeamDoubles seams;
    CopyTree(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/escript"), m_folder.Path(QStringLiteral("escript")));
    CQuelmarkApp* app = CQuelmarkApp::Instance();
    auto frame = FrameWithDefaultSight();
    ASSERT_NE(frame, nullptr);
    CChildFrame* sight = app->GetSight(0);
    CSightView* view = sight->GetSightView();
    view->SetViewType(-1, 0);
    // A line element is created on the active view, added as a measure element and drawn. Its
    // length is read so the calculator's result can be checked against it.
    CUCObj* line = CreateLineElement(2306);
    line->Create(view, "", -1, -1);
    view->AddMeasureElement(line, QStringLiteral("gap"), false);
    view->RebuildDisplayList(false);
    const QString name = QString::fromStdString(line->GetName());
    const double length = line->GetResult()->Number("length");

    frame->ExecuteCommand(33411);  // 助理/计算器
    CPageCalcElem2* calculator = frame->Calculator();
    ASSERT_TRUE(calculator->isVisible());
    calculator->findChild<QPushButton*>(QStringLiteral("button1004"))->click();  // line mode
    auto* expression = calculator->findChild<QPlainTextEdit*>(QStringLiteral("expression"));
    auto* result = calculator->findChild<QLineEdit*>(QStringLiteral("result"));
    expression->setPlainText(QStringLiteral("1+2"));
    // button1067 evaluates the expression, and 1+2 shows 3 without decimals.
    calculator->findChild<QPushButton*>(QStringLiteral("button1067"))->click();
    EXPECT_EQ(result->text(), QStringLiteral("3"));

    // 读数 picks the line's length from the real picker; = evaluates it on the real element
    expression->setPlainText(QStringLiteral("2*"));
    // ModalAnswer answers the picker dialog when it opens: it selects the first reading ending in
    // .length, clicks the confirm button, and counts how often it answered.
    ModalAnswer pick([](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("readings"));
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral(".length"), Qt::MatchEndsWith);
        if (!found.isEmpty())
            list->setCurrentItem(found.front());
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定"))
                button->click();
    });
    calculator->findChild<QPushButton*>(QStringLiteral("button1229"))->click();
    EXPECT_EQ(pick.Answered(), 1);
    // The pick is appended to what was typed, giving 2* followed by the element's name and
    // .length.
    EXPECT_EQ(expression->toPlainText(), QStringLiteral("2*") + name + QStringLiteral(".length"));
    calculator->findChild<QPushButton*>(QStringLiteral("button1067"))->click();
    EXPECT_NEAR(result->text().toDouble(), 2 * length, 1e-5);  // written with six decimals
    EXPECT_TRUE(seams.boxes.asked.empty());

    // One Yes is queued for the box that deleting the sight puts up. With the last sight gone, the
    // calculator clears and disables its expression, and the script host has no sight.
    seams.boxes.answers = {MsgAnswer::Yes};
    app->DeleteSight(sight);
    QCoreApplication::processEvents();
    EXPECT_TRUE(expression->toPlainText().isEmpty());
    EXPECT_FALSE(expression->isEnabled());
    EXPECT_FALSE(frame->ScriptHost()->HasActiveSight());
    frame.reset();
}

// Answers "下一个" a number of times, then keeps the prompt open until the test answers it.
class CountedPrompt : public TriggerPromptHost {
public:
    // The first nexts opens answer next through a queued call, so the run's callback runs only
    // after Open has returned. Later opens keep the callback for the test to answer.
    void Open(const TriggerPromptRequest&, std::function<void(bool next)> done) override
    {
        m_open = true;
        if (nexts-- > 0) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this, done] {
                m_open = false;
                done(true);
            }, Qt::QueuedConnection);
        } else {
            held = std::move(done);
        }
    }
    // Close drops the held callback without calling it, so a prompt closed by the run gives no
    // answer.
    void Close() override { m_open = false; held = nullptr; }
    bool IsOpen() const override { return m_open; }
    void Answer(bool next)
    {
        m_open = false;
        auto done = std::move(held);
        held = nullptr;
        if (done)
            done(next);
    }
    int nexts = 0;
    std::function<void(bool)> held;

private:
    bool m_open = false;
};

// A manual quality run through the main window and the run's path, in a program folder under the
// build directory that the test stages afresh and leaves for a look afterwards.
TEST(PanesEndToEnd, ManualQualityRunShowsVerdictsRecordsImagesAndSounds)
{
    ResetProgramGlobals();
    ScopedSeamDoubles seams;
    CountedPrompt prompt;
    // Five automatic next answers give five cycles; the sixth prompt is held until the test
    // answers it.
    prompt.nexts = 5;
    SetTriggerPromptHost(&prompt);
    const QString folder = QStringLiteral(QUEL_BUILD_DIR "/tests/mainframe/panes_end_to_end");
    QDir(folder).removeRecursively();
    for (const char* sub : {"tmp", "cameras", "records", "logimg"})
        QDir(folder).mkpath(QString::fromLatin1(sub));
    CopyTree(QStringLiteral(QUEL_SOURCE_DIR "/res/zol"), folder);
    const QString previousFolder = AppFolder;
    // The program folder is staged afresh from the source resources and set as AppFolder. Sounds
    // go to the file sink, records and images are saved, and the previous folder is put back at
    // the end.
    AppFolder = folder;
    AlsaFileSink sink(folder);
    WriteProfileInt(kEnableAudioReminder, 1);
    WriteProfileInt(kSaveRecord, 1);
    ProfileWriteText(QStringLiteral("MVOP"), QStringLiteral("record_path"), QStringLiteral("records"));
    ProfileWriteText(QStringLiteral("COMMON"), QStringLiteral("log_image_path"), QStringLiteral("logimg"));
    InspectTaskType = 1;
    TriggerType = 0;
    // The run reports zol.total as one less than the cycle number, so cycles 1 to 5 see 0 to 4.
    // That gives true, false, true, true, false: three good and two bad, with the last failing.
    AfterInspectScript = QStringLiteral("var.good = !(zol.total % 5 == 1 || zol.total % 5 == 4)");

    CQuelmarkApp* app = CQuelmarkApp::Instance();
    ASSERT_TRUE(app);
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    frame->resize(1200, 800);
    frame->show();
    frame->CreateStartupCameraSights(0);
    ASSERT_EQ(app->GetSightCount(), 1);
    frame->MdiArea()->setActiveSubWindow(app->GetSight(0));
    ASSERT_TRUE(frame->ExecuteCommand(32833));  // 检测运行
    QCoreApplication::processEvents();
    // If the run did not reach state 2, the log page's text is printed with the failure.
    ASSERT_EQ(RunState.load(), 2) << frame->OutputPane()->LogPage()->Lines()->CopyText().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return prompt.held != nullptr; }, 60000)) << "five cycles, then the sixth prompt";
    // Waits for the last cycle's sound to finish before reading the panes.
    ASSERT_TRUE(ProcessUntil([&] { return !frame->ReportPane()->State().Playing(); }, 10000));

    CPaneReport* report = frame->ReportPane();
    CPageDisp* page = report->Page(1);
    EXPECT_EQ(report->CurrentPageWidget(), page);
    // The last verdict failed, so the status text is red, and after five results the four values
    // read 5, 3, 2, 5.
    EXPECT_EQ(page->StatusLabel()->TextColor(), QColor(255, 0, 0));
    QStringList counts;
    for (int row = 0; row < 4; ++row)
        counts << page->ValueBox(row)->text();
    EXPECT_EQ(counts, QStringList({"5", "3", "2", "5"}));
    const std::vector<__ni_navi_node_>& stripSlots = frame->OutputPane()->InspectImagePage()->Strip()->Slots();
    ASSERT_FALSE(stripSlots.empty());
    // The newest strip slot holds the failed cycle's image with verdict 2, the value the strip
    // test frames in red.
    EXPECT_EQ(stripSlots.back().verdict, 2);
    EXPECT_NE(stripSlots.back().image, nullptr);

    // the strip filled while its tab was hidden keeps its images when the tab is shown
    QTabWidget* tabs = frame->OutputPane()->Tabs();
    tabs->setCurrentWidget(frame->OutputPane()->InspectImagePage());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->OutputPane()->InspectImagePage()->Strip()->Slots().back().verdict, 2);
    EXPECT_NE(frame->OutputPane()->InspectImagePage()->Strip()->Slots().back().image, nullptr);
    tabs->setCurrentIndex(0);

    // An undo for task type 1 takes the count back to 4, shows the undo status and drops the
    // record table to four rows.
    PostAppMessage(frame.get(), MsgUndoLastResult, 0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->ValueBox(0)->text(), "4");
    EXPECT_EQ(page->StatusLabel()->Text(), "撤销");
    EXPECT_EQ(frame->RecordPane()->Model()->rowCount(), 4);

    // Answering false at the held prompt ends the run, and the report returns to its standby page.
    prompt.Answer(false);  // 结束
    ASSERT_TRUE(ProcessUntil([&] { return RunState.load() == 0; }, 20000));
    EXPECT_EQ(report->CurrentPageWidget(), report->StandbyPage());
    // The undo did not touch the file, so the single record file still holds five rows. Splitting
    // on LF gives six pieces, the last one empty.
    const QStringList records = QDir(folder + QStringLiteral("/records")).entryList({QStringLiteral("dat*.txt")});
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^dat\\d{14}\\.txt$")).match(records[0]).hasMatch());
    QFile file(folder + QStringLiteral("/records/") + records[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 6);
    const char* verdicts[] = {"true", "false", "true", "true", "false"};
    // Each row is its number, a timestamp and that cycle's verdict from the script, each cell
    // followed by a comma, a space and a tab, with CR before the LF.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1, \t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, \t%2, \t\r$")
                                           .arg(i + 1)
                                           .arg(QLatin1String(verdicts[i])))
                        .match(QString::fromLatin1(lines[i]))
                        .hasMatch())
            << lines[i].toStdString();
    // The sink must begin with G1 for the first passing cycle and then consist only of whole G1
    // and N1 sounds, stripped one at a time from the front.
    const QByteArray g1 = WavData("G1.wav"), n1 = WavData("N1.wav");
    QByteArray heard = sink.Bytes();
    EXPECT_TRUE(heard.startsWith(g1));
    while (!heard.isEmpty() && (heard.startsWith(g1) || heard.startsWith(n1)))
        heard.remove(0, heard.startsWith(g1) ? g1.size() : n1.size());
    EXPECT_TRUE(heard.isEmpty()) << "only whole sounds";

    // The sights and the frame are destroyed, then the prompt host and the globals changed above
    // are put back.
    app->CloseAllSights();
    frame.reset();
    SetTriggerPromptHost(nullptr);
    AppFolder = previousFolder;
    InspectTaskType = 0;
    AfterInspectScript.clear();
}

}  // namespace
