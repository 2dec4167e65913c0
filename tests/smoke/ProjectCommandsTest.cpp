// The project commands offscreen through the window's routing and the file-dialog seam: save two
// sights, open them again, the save prompt, failed reads and writes, close and new.
#include "SampleImages.h"
#include "ProgramGlobalsReset.h"
#include "../camera/CameraTestSupport.h"

#include "AddCameraSeam.h"
#include "AppGlobals.h"
#include "CChildFrame.h"
#include "CDlgRename.h"
#include "CMainFrame.h"
#include "CPaneNavigate.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "ElementFactory.h"
#include "ModalAnswer.h"
#include "SeamDoubles.h"
#include "SightTypes.h"
#include "TaggedDecoder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kCmdNew = 33309, kCmdOpen = 33113, kCmdClose = 32790, kCmdSave = 33114, kCmdSaveAs = 33307;
const QString kSavePrompt = QStringLiteral("当前检测设计已经更改，是否需要保存?");

void Drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProjectCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        ASSERT_TRUE(CopySampleImages(m_folder.Path(QStringLiteral("resource/defacam"))));
        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->show();
        m_frame->CreateStartupCameraSights(0);
        Drain();
        ASSERT_EQ(m_app->GetSightCount(), 1);
    }
    void TearDown() override
    {
        m_app->CloseAllSights();
        m_frame.reset();
        InspectTaskType = 0;
        StartupScript.clear();
        BeforeInspectScript.clear();
        AfterInspectScript.clear();
    }

    // Two sights with tools and marks, task type 3, a Chinese and an empty script.
    void MakeDesign()
    {
        ASSERT_TRUE(m_app->CreateCameraSight(1, QStringLiteral("Mockgrab"), m_folder.Path("resource/defacam")));
        ASSERT_EQ(m_app->GetSightCount(), 2);
        for (int i = 0; i < 2; ++i) {
            CSightView* view = m_app->GetSight(i)->GetSightView();
            for (int kind : {358, 616, 1126})
                if (i == 0 || kind != 1126)
                    view->CreateTool(kind, false);
            CUCObj* mark = CreateMarkElement(-4073);
            mark->Create(view, nullptr, 0, 0);
            mark->SetCaption("说明");
            view->AddMark(mark, QStringLiteral("comment"), false);
        }
        InspectTaskType = 3;
        StartupScript = QStringLiteral("msgwin('开始检测')");
        BeforeInspectScript.clear();
        AfterInspectScript = QStringLiteral("zol.ok = 1");
        ProjectModified = true;
    }
    bool Asked(const QString& text) const
    {
        for (const MessageRequest& r : m_seams.boxes.asked)
            if (r.text == text)
                return true;
        return false;
    }
    int Tools(int sight) const { return int(m_app->GetSight(sight)->GetSightView()->GetToolList().size()); }

    // The navigator's rename of a root, the rename dialog answered with a name.
    void RenameFromTheTree(QTreeWidgetItem* root, const QString& name)
    {
        ModalAnswer answer([name](QDialog* dialog) {
            if (auto* rename = qobject_cast<CDlgRename*>(dialog)) {
                rename->NameEdit()->setText(name);
                rename->OnOK();
            }
        });
        m_frame->Navigator()->DoCommand(root, CPaneNavigate::kCmdRename);
    }
    // The navigator as "root name: names of group 1 | group 2 | group 3" lines, one per root.
    std::string NavigatorLines() const
    {
        QStringList lines;
        QTreeWidget* tree = m_frame->Navigator()->Tree();
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* root = tree->topLevelItem(r);
            QStringList groups;
            for (int g = 0; g < root->childCount(); ++g) {
                QStringList names;
                for (int e = 0; e < root->child(g)->childCount(); ++e)
                    names << root->child(g)->child(e)->data(0, CPaneNavigate::kNameRole).toString();
                groups << names.join(',');
            }
            lines << root->text(0) + ": " + groups.join(" | ");
        }
        return lines.join('\n').toStdString();
    }
    // The same lines as the sights' own lists give them.
    std::string SightLines() const
    {
        QStringList lines;
        auto names = [](const SightElementList& list) {
            QStringList out;
            for (const auto& element : list)
                out << QString::fromStdString(element->GetName());
            return out.join(',');
        };
        for (int i = 0; i < m_app->GetSightCount(); ++i) {
            const CSightView* view = m_app->GetSight(i)->GetSightView();
            lines << QStringLiteral("视场[mockgrab]:%1: ").arg(view->GetName().toLower()) +
                         QStringList{names(view->GetMeasureList()), names(view->GetMarkList()),
                                     names(view->GetToolList())}.join(" | ");
        }
        return lines.join('\n').toStdString();
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace

TEST_F(ProjectCommands, SaveTwoSightsThenOpenThemAgain)
{
    MakeDesign();
    const QString path = m_folder.Path("line.ybx");
    m_seams.files.answers = {FileDialogAnswer{path, QString()}};
    EXPECT_TRUE(m_frame->ExecuteCommand(kCmdSave)) << "a project without a file saves as";
    ASSERT_EQ(m_seams.files.asked.size(), 1u);
    EXPECT_EQ(m_seams.files.asked[0].kind, FileDialogKind::Save);
    EXPECT_EQ(m_seams.files.asked[0].defaultSuffix, QStringLiteral("ybx"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(ProjectFilePath, path);
    EXPECT_FALSE(ProjectModified);
    EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("line.ybx")));
    EXPECT_FALSE(m_frame->windowTitle().contains(m_folder.Path()));
    const QStringList names = {m_app->GetSight(0)->GetSightName(), m_app->GetSight(1)->GetSightName()};

    // a changed design: the prompt comes first, No discards the change
    ProjectModified = true;
    StartupScript = QStringLiteral("changed");
    m_seams.files.answers = {FileDialogAnswer{path, QString()}};
    m_seams.boxes.answers = {MsgAnswer::No};
    EXPECT_TRUE(m_frame->ExecuteCommand(kCmdOpen));
    EXPECT_TRUE(Asked(kSavePrompt));
    ASSERT_EQ(m_app->GetSightCount(), 2);
    EXPECT_EQ(m_app->GetSight(0)->GetSightName(), names[0]);
    EXPECT_EQ(m_app->GetSight(1)->GetSightName(), names[1]);
    EXPECT_EQ(Tools(0), 3);
    EXPECT_EQ(Tools(1), 2);
    EXPECT_EQ(m_app->GetSight(1)->GetSightView()->GetMarkList().size(), 1u);
    EXPECT_EQ(m_app->GetSight(1)->GetSightView()->GetMarkList()[0]->GetCaption(), "说明");
    EXPECT_EQ(InspectTaskType.load(), 3);
    EXPECT_EQ(StartupScript, QStringLiteral("msgwin('开始检测')"));
    EXPECT_TRUE(BeforeInspectScript.isEmpty());
    EXPECT_EQ(AfterInspectScript, QStringLiteral("zol.ok = 1"));
    EXPECT_TRUE(ProjectOpen);
    EXPECT_FALSE(ProjectModified);
    EXPECT_EQ(ProjectFilePath, path);

    // Save writes the same file again, byte for byte
    const QByteArray saved = FileBytes(path);
    EXPECT_TRUE(m_frame->ExecuteCommand(kCmdSave));
    EXPECT_EQ(FileBytes(path), saved);
}

// A read project shows each sight under the name it was saved with and every element under it;
// the navigator's commands then reach the sight they name, and nothing stays of a removed sight.
TEST_F(ProjectCommands, OpenedProjectFillsTheNavigatorUnderTheSavedNames)
{
    MakeDesign();
    QTreeWidget* tree = m_frame->Navigator()->Tree();
    RenameFromTheTree(tree->topLevelItem(0), QStringLiteral("cam_a"));  // "sight1" is free again
    ASSERT_EQ(m_app->GetSight(0)->GetSightName(), QStringLiteral("cam_a"));
    CUCObj* line = CreateLineElement(2306);
    line->Create(m_app->GetSight(1)->GetSightView(), "", -1, -1);
    m_app->GetSight(1)->GetSightView()->AddMeasureElement(line, QStringLiteral("gap"), false);
    Drain();
    const QString path = m_folder.Path("named.ybx");
    ASSERT_TRUE(m_frame->WriteProjectFile(path));
    const std::string saved = SightLines();
    ASSERT_EQ(NavigatorLines(), saved);
    ProjectModified = false;
    m_seams.files.answers = {FileDialogAnswer{path, QString()}};
    ASSERT_TRUE(m_frame->ExecuteCommand(kCmdOpen));
    Drain();
    ASSERT_EQ(m_app->GetSightCount(), 2);
    EXPECT_EQ(SightLines(), saved);
    EXPECT_EQ(NavigatorLines(), saved) << "one root per sight, each with its own elements";
    EXPECT_FALSE(ProjectModified);

    // rename and activate from the tree reach the sight of that root
    RenameFromTheTree(tree->topLevelItem(0), QStringLiteral("cam_b"));
    EXPECT_EQ(m_app->GetSight(0)->GetSightName(), QStringLiteral("cam_b"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("视场[mockgrab]:cam_b"));
    m_frame->Navigator()->DoCommand(tree->topLevelItem(1), CPaneNavigate::kCmdActivateSight);
    EXPECT_EQ(m_frame->ActiveSight(), m_app->GetSight(1));
    m_frame->Navigator()->OnItemDoubleClicked(tree->topLevelItem(0));
    EXPECT_EQ(m_frame->ActiveSight(), m_app->GetSight(0));

    // delete from the tree removes that sight and its root; opening again leaves no stale root
    m_seams.boxes.answers = {MsgAnswer::Yes};
    m_frame->Navigator()->DoCommand(tree->topLevelItem(1), CPaneNavigate::kCmdDeleteSight);
    ASSERT_EQ(m_app->GetSightCount(), 1);
    EXPECT_EQ(m_app->GetSight(0)->GetSightName(), QStringLiteral("cam_b"));
    EXPECT_EQ(NavigatorLines(), SightLines());
    ProjectModified = false;
    m_seams.files.answers = {FileDialogAnswer{path, QString()}};
    ASSERT_TRUE(m_frame->ExecuteCommand(kCmdOpen));
    EXPECT_EQ(NavigatorLines(), saved);
    m_frame->ExecuteCommand(kCmdClose);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ProjectCommands, FailedReadsAndWritesAndTheStateTable)
{
    MakeDesign();
    // a corrupt file: its message, no sight left, the project closed
    const QString bad = m_folder.Path("bad.ybx");
    m_folder.Write("bad.ybx", "not a project");
    m_seams.files.answers = {FileDialogAnswer{bad, QString()}};
    m_seams.boxes.answers = {MsgAnswer::No};
    m_frame->ExecuteCommand(kCmdOpen);
    EXPECT_TRUE(Asked(QStringLiteral("打开文件错误")));
    EXPECT_EQ(m_app->GetSightCount(), 0);
    EXPECT_FALSE(ProjectOpen);
    EXPECT_FALSE(ProjectModified);
    EXPECT_TRUE(ProjectFilePath.isEmpty());
    EXPECT_EQ(InspectTaskType.load(), 0) << "Close resets the task type";
    EXPECT_FALSE(m_frame->CommandAction(kCmdSave)->isEnabled()) << "no sight: no save";

    // New: the add-camera question titled for a new sight; Cancel changes nothing; OK closes,
    // then one sight of the chosen camera, and the design counts as changed
    struct Answer : AddCameraHost {
        std::optional<AddCameraChoice> Ask(bool newSight) override
        {
            asked.push_back(newSight);
            return choice;
        }
        std::vector<bool> asked;
        std::optional<AddCameraChoice> choice;
    } answer;
    SetAddCameraHost(&answer);
    m_frame->OnNewProject();
    EXPECT_EQ(m_app->GetSightCount(), 0);
    answer.choice = AddCameraChoice{1, QStringLiteral("Mockgrab"), m_folder.Path("resource/defacam")};
    m_frame->ExecuteCommand(kCmdNew);
    SetAddCameraHost(nullptr);
    EXPECT_EQ(answer.asked, (std::vector<bool>{true, true}));
    EXPECT_EQ(m_app->GetSightCount(), 1);
    EXPECT_TRUE(ProjectOpen);
    EXPECT_TRUE(ProjectModified);

    // Yes to the prompt, then a save that fails (a folder as target): Close stops, nothing is lost
    ASSERT_TRUE(QDir(m_folder.Path()).mkdir("folder.ybx"));
    m_seams.boxes.asked.clear();
    m_seams.boxes.answers = {MsgAnswer::Yes};
    m_seams.files.answers = {FileDialogAnswer{m_folder.Path("folder.ybx"), QString()}};
    m_frame->ExecuteCommand(kCmdClose);
    EXPECT_TRUE(Asked(kSavePrompt));
    EXPECT_TRUE(Asked(QStringLiteral("保存文件错误")));
    EXPECT_EQ(m_app->GetSightCount(), 1) << "a failed save stops the close";
    EXPECT_TRUE(ProjectModified);
    EXPECT_TRUE(ProjectFilePath.isEmpty());
    // a cancelled save dialog stops it too
    m_seams.boxes.answers = {MsgAnswer::Yes};
    m_frame->ExecuteCommand(kCmdClose);
    EXPECT_EQ(m_app->GetSightCount(), 1);

    // Save As: a failed write keeps path, title and flag; a good one takes them
    m_seams.files.answers = {FileDialogAnswer{m_folder.Path("folder.ybx"), QString()}};
    m_frame->ExecuteCommand(kCmdSaveAs);
    EXPECT_TRUE(ProjectFilePath.isEmpty());
    EXPECT_TRUE(ProjectModified);
    m_seams.files.answers = {FileDialogAnswer{m_folder.Path("good"), QString()}};
    m_frame->ExecuteCommand(kCmdSaveAs);
    EXPECT_EQ(ProjectFilePath, m_folder.Path("good.ybx")) << "the default extension is added";
    EXPECT_FALSE(ProjectModified);

    // Close on an unchanged design asks nothing
    m_seams.boxes.asked.clear();
    m_frame->ExecuteCommand(kCmdClose);
    EXPECT_TRUE(m_seams.boxes.asked.empty());
    EXPECT_EQ(m_app->GetSightCount(), 0);
    EXPECT_FALSE(ProjectOpen);
    EXPECT_TRUE(ProjectFilePath.isEmpty());
    EXPECT_FALSE(m_frame->windowTitle().contains(QStringLiteral("good.ybx")));
}

TEST_F(ProjectCommands, MissingCameraKeepsItsRecordAndShowsTheStoredFrame)
{
    // the golden project holds a Gigegrab record with a frame; no such camera here
    const QString path = m_folder.Path("golden.ybx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/tests/camera/data/two-sights.ybx"), path));
    m_app->CloseAllSights();
    ASSERT_TRUE(m_frame->ReadProjectFile(path));
    ASSERT_EQ(m_app->GetSightCount(), 2);
    CChildFrame* fallback = m_app->GetSight(1);
    EXPECT_EQ(fallback->GetModuleName(), QStringLiteral("Mockgrab"));
    const QString frameFile = m_folder.Path("tmp/sight2.bmp");
    EXPECT_TRUE(QFile::exists(frameFile));
    EXPECT_EQ(fallback->GetSourceString(), frameFile) << "the stored frame is the sight's source";
    EXPECT_EQ(fallback->GetSightView()->GetCanvasWidth(), 32);
    EXPECT_EQ(fallback->ProjectRecord().module, QStringLiteral("Gigegrab")) << "saving keeps the camera's record";
    EXPECT_EQ(fallback->ProjectRecord().deviceIndex, 1);
    const QString copy = m_folder.Path("copy.ybx");
    ASSERT_TRUE(m_frame->WriteProjectFile(copy));
    // item for item the same file, but for the virtual sight's folder, which is this machine's
    auto items = [](const QString& file) {
        const QByteArray bytes = FileBytes(file);
        std::vector<std::string> list = DecodeTaggedItems(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        const auto source = std::find(list.begin(), list.end(), "S Mockgrab") + 2;
        if (source < list.end())
            *source = "S (folder)";
        return list;
    };
    EXPECT_EQ(items(copy), items(path));
    EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("golden.ybx")));
}

namespace {

// A save question that a termination signal interrupts: questions end while it is open.
class InterruptedQuestions : public MessageBoxHost {
public:
    explicit InterruptedQuestions(CMainFrame& frame) : m_frame(frame) {}
    MsgAnswer Ask(const MessageRequest& request) override
    {
        asked.push_back(request.text);
        m_frame.EndQuestions();
        return MsgAnswer::No;  // what a box closed unanswered gives
    }
    QStringList asked;

private:
    CMainFrame& m_frame;
};

QStringList RecoveryCopies(const ProgramFolder& folder, const char* stem)
{
    return QDir(folder.Path()).entryList({QString::fromLatin1(stem) + QStringLiteral("-recovery-*.ybx")});
}

}  // namespace

TEST_F(ProjectCommands, ASignalDuringTheSaveQuestionKeepsTheDesignAsARecoveryCopy)
{
    MakeDesign();
    const QString path = m_folder.Path("line.ybx");
    m_seams.files.answers = {FileDialogAnswer{path, QString()}};
    ASSERT_TRUE(m_frame->ExecuteCommand(kCmdSave));
    const QByteArray saved = FileBytes(path);
    m_app->GetSight(0)->GetSightView()->CreateTool(358, false);
    ProjectModified = true;

    InterruptedQuestions questions(*m_frame);
    SetMessageBoxHost(&questions);
    EXPECT_TRUE(m_frame->close()) << "the question's answer does not hold the closing";
    SetMessageBoxHost(&m_seams.boxes);
    EXPECT_EQ(questions.asked, QStringList{kSavePrompt});
    EXPECT_EQ(FileBytes(path), saved) << "the project's own file is not written unasked";
    const QStringList copies = RecoveryCopies(m_folder, "line");
    ASSERT_EQ(copies.size(), 1);
    m_frame->CloseWithoutQuestions();  // the shut-down's own close after the signal: closed already
    EXPECT_EQ(RecoveryCopies(m_folder, "line"), copies);

    m_app->CloseAllSights();
    ASSERT_TRUE(m_frame->ReadProjectFile(m_folder.Path(copies[0])));
    ASSERT_EQ(m_app->GetSightCount(), 2);
    EXPECT_EQ(Tools(0), 4) << "the copy holds the change that was never saved";
}

TEST_F(ProjectCommands, ClosingWithoutQuestionsAsksNothingAndCopiesOnlyAModifiedProject)
{
    m_frame->CloseWithoutQuestions();  // the start-up sight, unchanged
    EXPECT_TRUE(m_seams.boxes.asked.empty());
    EXPECT_TRUE(QDir(m_folder.Path()).entryList({QStringLiteral("*.ybx")}).isEmpty());
    m_app->CloseAllSights();

    m_frame.reset();  // the old window leaves the routing before the next one takes it
    m_frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(m_frame->LoadFrame());
    m_frame->show();
    m_frame->CreateStartupCameraSights(0);
    MakeDesign();  // never saved
    m_frame->CloseWithoutQuestions();
    EXPECT_TRUE(m_seams.boxes.asked.empty());
    EXPECT_TRUE(m_seams.files.asked.empty());
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_EQ(RecoveryCopies(m_folder, "unsaved").size(), 1u);
}
