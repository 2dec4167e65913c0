// The project commands of the main window: new, open, close, save, save as and the save prompt.
#include "CMainFrame.h"

#include "AppGlobals.h"
#include "CChildFrame.h"
#include "CSightView.h"
#include "FileDialogSeam.h"
#include "FolderHelpers.h"
#include "MessageBoxSeam.h"
#include "ProjectFile.h"
#include "AddCameraSeam.h"
#include "RunPanes.h"
#include "SideFiles.h"
#include "SightRegistry.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// ReadProjectFile compares a failed status's message with this text to tell a file that could not
// be opened from other failures; only that case clears the panes.
const QString kOpenError = QStringLiteral("打开文件错误");

// The application's sights as the project codec sees them.
class FrameSights : public ProjectSights {
public:
    // The registry pointer may be null; Count and Open then report no sights, while the
    // index-based members expect an index below Count.
    explicit FrameSights(SightRegistry* registry) : m_registry(registry) {}

    int Count() const override { return m_registry ? m_registry->GetSightCount() : 0; }
    CSightView* View(int index) const override { return m_registry->GetSight(index)->GetSightView(); }
    ProjectSightRecord Record(int index) const override { return m_registry->GetSight(index)->ProjectRecord(); }

    // Returns null when there is no registry, when the registry refuses to open the sight, or when
    // it reports success without handing back a frame.
    CSightView* Open(int kind, const QString& module, const QString& source) override
    {
        CChildFrame* sight = nullptr;
        if (!m_registry || !m_registry->OpenProjectSight(kind, module, source, &sight, false) || !sight)
            return nullptr;
        return sight->GetSightView();
    }
    QString ModuleOf(CSightView* view) const override
    {
        const CChildFrame* sight = FrameOf(view);
        return sight ? sight->GetModuleName() : QString();
    }
    // Collects the names of every registered sight except the one showing the given view, in
    // registry order; an unknown view yields all the names.
    QStringList OtherSightNames(CSightView* view) const override
    {
        QStringList names;
        for (int i = 0; i < Count(); ++i)
            if (m_registry->GetSight(i)->GetSightView() != view)
                names << m_registry->GetSight(i)->GetSightName();
        return names;
    }
    // A view that belongs to no registered sight is ignored. An empty frame file keeps the sight's
    // current source.
    void KeepRecord(CSightView* view, const ProjectSightRecord& stored, const QString& frameFile) override
    {
        CChildFrame* sight = FrameOf(view);
        if (!sight)
            return;
        if (!frameFile.isEmpty())
            sight->ChangeSource(frameFile);
        sight->KeepProjectRecord(stored);  // after the source change, which would drop it
    }

private:
    // A linear search over the registry that matches on the view pointer; the first sight showing
    // the view wins, and null means none does.
    CChildFrame* FrameOf(CSightView* view) const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_registry->GetSight(i)->GetSightView() == view)
                return m_registry->GetSight(i);
        return nullptr;
    }
    SightRegistry* m_registry;
};

}  // namespace

// Returns false for every id, whatever is passed.
bool CMainFrame::AwaitsItsDialog(int id)
{
    (void)id;  // every command of the table has its dialog now
    return false;
}

// The codec's status message is shown to the user before false is returned, so callers only need
// to stop.
bool CMainFrame::WriteProjectFile(const QString& path)
{
    FrameSights sights(Sights());
    const ProjectFileStatus status = ::WriteProjectFile(path, sights);
    if (!status.ok)
        ShowMessage(status.message);
    return status.ok;
}

// Extracted material goes under the program's tmp folder. Title, path and flags change only after
// a successful read, so a failed read leaves them untouched.
bool CMainFrame::ReadProjectFile(const QString& path)
{
    FrameSights sights(Sights());
    const ProjectFileStatus status = ::ReadProjectFile(path, sights, AppFolder + QStringLiteral("/tmp"));
    if (!status.ok) {
        ShowMessage(status.message);
        if (status.message == kOpenError)
            OnSightActivated(nullptr, nullptr, -1);  // the panes forget the sight that failed
        return false;
    }
    Panes().Refresh();
    UpdateTitle(FileNameOfPath(path));
    ProjectFilePath = path;
    ProjectModified = false;
    ProjectOpen = true;
    AfterProjectRead();
    return true;
}

// Replays each sight's measure, tool and mark elements through OnElementAdded, so the other panes
// learn about a loaded design as they would about one built by hand.
void CMainFrame::AfterProjectRead()
{
    SightRegistry* registry = Sights();
    for (int i = 0; registry && i < registry->GetSightCount(); ++i) {
        CChildFrame* sight = registry->GetSight(i);
        sight->SetSightName(sight->GetSightName());  // the window title takes the name the body brought
        AddToNavigator(sight);
        CSightView* view = sight->GetSightView();
        for (const SightElementList* list : {&view->GetMeasureList(), &view->GetToolList(), &view->GetMarkList()})
            for (const auto& element : *list)
                OnElementAdded(view, element.get());
        view->Refresh(3);
    }
    ProjectModified = false;  // showing the design does not change it
    UpdateCommandUi();
}

// Returns true when the caller may go on and discard the design: it was unmodified, the user
// answered anything but Yes, or the save succeeded. Returns false when questions are switched off
// or the save fails or is cancelled.
bool CMainFrame::AskSaveProject()
{
    if (!ProjectModified)
        return true;
    if (m_noQuestions)
        return false;
    const MsgAnswer answer = ShowMessage(QStringLiteral("当前检测设计已经更改，是否需要保存?"), MsgButtons::YesNo,
                                         MsgIcon::Question, QStringLiteral("温馨提示"));
    if (m_noQuestions)
        return false;  // closed by a signal, not answered: the shut-down keeps a recovery copy
    if (answer != MsgAnswer::Yes)
        return true;
    // A project that was never saved has no path, so Save As asks for one; a cancelled dialog
    // gives false and the caller keeps the design.
    return ProjectFilePath.isEmpty() ? OnSaveProjectAs() : OnSaveProject();
}

// If a close was already accepted, close() is not called again.
void CMainFrame::CloseWithoutQuestions()
{
    EndQuestions();
    if (!m_closeAccepted)
        close();
}

// Returns the path written, or an empty string when there is nothing unsaved or the write fails.
// Both outcomes are reported on stderr, because no dialog can be shown during shut-down.
QString CMainFrame::WriteRecoveryCopy()
{
    if (!ProjectModified)
        return QString();
    // next to the program, under a name that cannot be taken for the project itself
    const QString stem = ProjectFilePath.isEmpty() ? QStringLiteral("unsaved") : QFileInfo(ProjectFilePath).completeBaseName();
    const QString path = FreeSideFilePath(AppFolder, stem, QStringLiteral("recovery"), QStringLiteral("ybx"));
    FrameSights sights(Sights());
    const ProjectFileStatus status = ::WriteProjectFile(path, sights);
    if (!status.ok) {
        std::fprintf(stderr, "quelmark: the modified project could not be kept: %s (%s)\n", qPrintable(status.message),
                     qPrintable(path));
        return QString();
    }
    std::fprintf(stderr, "quelmark: the modified project was not saved; its recovery copy is %s\n", qPrintable(path));
    return path;
}

// The save question comes first, so a refusal leaves sights, scripts and panes as they were. After
// it, every piece of project state is reset, and OnSightActivated with a null camera unbinds the
// calculator and readings.
bool CMainFrame::CloseProject()
{
    if (!AskSaveProject())
        return false;
    if (SightRegistry* registry = Sights())
        registry->CloseAllSights();
    InspectTaskType = 0;
    StartupScript.clear();
    BeforeInspectScript.clear();
    AfterInspectScript.clear();
    Panes().ResetColumns(0, nullptr);
    Panes().ClearView();
    ProjectFilePath.clear();
    ProjectModified = false;
    ProjectOpen = false;
    OnSightActivated(nullptr, nullptr, -1);
    UpdateTitle(QString());
    UpdateCommandUi();
    return true;
}

// The file is chosen before the current project is closed, so cancelling the dialog keeps the open
// project.
void CMainFrame::OnOpenProject()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QtFilterFromWindows(QStringLiteral("视场文件|*.ybx||"));
    request.defaultSuffix = QStringLiteral("ybx");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted() || !CloseProject())
        return;
    // A failed read may leave some sights already opened from the file; they are closed so that no
    // half-loaded design stays on screen.
    if (!ReadProjectFile(answer.path)) {
        if (SightRegistry* registry = Sights())
            registry->CloseAllSights();
        ProjectOpen = false;
    }
    UpdateCommandUi();
}

bool CMainFrame::OnSaveProject()
{
    if (ProjectFilePath.isEmpty())
        return OnSaveProjectAs();
    if (!WriteProjectFile(ProjectFilePath))
        return false;
    UpdateTitle(FileNameOfPath(ProjectFilePath));
    ProjectModified = false;
    return true;
}

// The path, title and modified flag change only after the write succeeds; a failed write keeps the
// earlier path.
bool CMainFrame::OnSaveProjectAs()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = QtFilterFromWindows(QStringLiteral("%1视场文件|*.ybx||").arg(AppName));
    request.defaultSuffix = QStringLiteral("ybx");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return false;
    // The default suffix is added when the chosen name lacks it, so a typed "line" is written as
    // "line.ybx".
    const QString path = WithDefaultSuffix(answer.path, request.defaultSuffix);
    if (!WriteProjectFile(path))
        return false;
    ProjectFilePath = path;
    UpdateTitle(FileNameOfPath(path));
    ProjectModified = false;
    return true;
}

void CMainFrame::OnNewProject()
{
    if (const std::optional<AddCameraChoice> choice = AskAddCamera(true))
        NewProjectFromChoice(choice->kind, choice->module, choice->source);  // Cancel changes nothing
}

// If the camera sight cannot be created after the old project was closed, the frame stays with no
// project open and false is returned.
bool CMainFrame::NewProjectFromChoice(int kind, const QString& module, const QString& source)
{
    if (!CloseProject())
        return false;
    SightRegistry* registry = Sights();
    if (!registry || !registry->CreateCameraSight(kind, module, source))
        return false;  // the application core has told the user
    ProjectOpen = true;
    UpdateCommandUi();
    return true;
}
