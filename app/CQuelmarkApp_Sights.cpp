// The application's sight array: opening cameras into sight windows, finding and removing sights.
#include "CQuelmarkApp.h"

#include "AddCameraSeam.h"
#include "AppGlobals.h"
#include "AppLog.h"
#include "CChildFrame.h"
#include "CChildView.h"
#include "CMainFrame.h"
#include "CPaneNavigate.h"
#include "CPageCalcElem2.h"
#include "CSightView.h"
#include "CameraProfile.h"
#include "MessageBoxSeam.h"
#include "SightCamera.h"
#include "SightSource.h"

#include <QLoggingCategory>
#include <QMdiArea>

#include <algorithm>

namespace {

// Debug lines of sight opening, off unless asked for (QT_LOGGING_RULES="quelmark.sights.debug=true").
Q_LOGGING_CATEGORY(lcSights, "quelmark.sights", QtInfoMsg)

constexpr int kCmdDeleteSight = 33275;
constexpr int kCmdAddCamera = 33276;
constexpr int kCmdFileNew = 57600;
constexpr int kUiEnabled = 1;
// The module that reads images from a path; CreateCameraSight prefixes its source, and
// OpenProjectSight falls back to it.
const QString kMockgrab = QStringLiteral("Mockgrab");

// Gives null when there is no source, so the camera opener receives null rather than an empty
// string; the bytes must outlive the call.
const char* SourceBytes(const QByteArray& bytes, bool hasSource) { return hasSource ? bytes.constData() : nullptr; }

}  // namespace

CMainFrame* CQuelmarkApp::SightHost() const
{
    // tests run the sights under a main frame of their own, registered as the main window
    if (m_mainFrame)
        return m_mainFrame.get();
    // Null when there is no main frame and the registered main window is not a CMainFrame.
    return qobject_cast<CMainFrame*>(MainWindowReceiver());
}

int CQuelmarkApp::GetSightCount() const { return static_cast<int>(m_sights.size()); }

CChildFrame* CQuelmarkApp::GetSight(int index) const
{
    // Any index out of range gives null, e.g. 3 when three sights are open.
    return index >= 0 && index < GetSightCount() ? m_sights[static_cast<std::size_t>(index)] : nullptr;
}

CChildFrame* CQuelmarkApp::FindSightByName(const QString& name) const
{
    // Searches in creation order, so with duplicate names the earliest sight is returned.
    for (CChildFrame* sight : m_sights)
        if (sight->GetSightName() == name)
            return sight;
    return nullptr;
}

bool CQuelmarkApp::IsCameraOpen(const QString& module, int deviceIndex) const
{
    return std::any_of(m_sights.begin(), m_sights.end(),
                       [&](const CChildFrame* sight) { return sight->IsSameCamera(module, deviceIndex); });
}

ZcbCamera CQuelmarkApp::OpenCameraSight(const QString& module, int profileIndex, int* deviceIndex, CChildFrame** sightOut,
                                        const char* source)
{
    Q_ASSERT(deviceIndex);
    CMainFrame* host = SightHost();
    // Without a device pointer, a host or its MDI area, nothing is opened and null is returned.
    if (!deviceIndex || !host || !host->MdiArea())
        return nullptr;
    // A real camera that is already open is refused with a message; for a virtual module the
    // device index is raised until it is free, e.g. 0 and 1 in use gives 2, and the caller sees
    // the new index.
    if (IsCameraOpen(module, *deviceIndex)) {
        if (!IsVirtualModule(module)) {
            ShowMessage(QStringLiteral("相机已经打开"));
            return nullptr;
        }
        while (IsCameraOpen(module, *deviceIndex))
            ++*deviceIndex;
    }
    // On failure null is returned before any window exists.
    ZcbCameraPtr camera = OpenSightCamera(module, *deviceIndex, source, host);
    if (!camera)
        return nullptr;

    auto* sight = new CChildFrame;
    host->MdiArea()->addSubWindow(sight);
    if (!sight->IsCreated()) {
        delete sight;
        return nullptr;  // and the camera is closed and destroyed with its owner here
    }
    // The raw handle is taken before the owning pointer is moved into the sight, and it is what
    // the method returns.
    ZcbCamera handle = camera.get();
    sight->InitSight({std::move(camera), module, profileIndex, *deviceIndex});
    host->AdoptSight(sight);
    sight->showMaximized();
    sight->GetChildView()->OnFillWindow();

    CSightView* view = sight->GetSightView();
    // Only WorkMode -2 sets the ruler type; a negative RulerType is raised to 0.
    if (WorkMode == -2)
        view->GetRuler()->SetRulerType(std::max(RulerType, 0));
    view->SetViewType(WorkMode, 0);
    host->OnSightActivated(view, handle, profileIndex);

    // The sight joins the array only after every step above has succeeded.
    m_sights.push_back(sight);
    // a window destroyed by anyone (the main frame's close included) leaves the array with it
    connect(sight, &QObject::destroyed, this, [this, sight] {
        const auto it = std::find(m_sights.begin(), m_sights.end(), sight);
        if (it != m_sights.end())
            m_sights.erase(it);
    });
    if (sightOut)
        *sightOut = sight;
    qCDebug(lcSights).noquote() << "sight" << sight->GetSightName() << "opened on" << module << "device" << *deviceIndex;
    return handle;
}

bool CQuelmarkApp::CreateCameraSight(int kind, const QString& module, const QString& source)
{
    int device = 0;
    CChildFrame* sight = nullptr;
    ZcbCamera camera = nullptr;
    if (kind == 1) {
        // For kind 1 a Mockgrab source gets the "path::" prefix, other modules take it as is; the
        // temporary UTF-8 bytes live until the call returns.
        const QString text = module == kMockgrab ? QStringLiteral("path::") + source : source;
        camera = OpenCameraSight(module, FindCameraModuleIndex(module), &device, &sight, text.toUtf8().constData());
    } else if (const std::optional<CameraTarget> target = ParseDeviceSource(module, source)) {
        device = target->deviceIndex;
        const QByteArray bytes = target->source.toUtf8();
        camera = OpenCameraSight(target->module, FindCameraModuleIndex(target->module), &device, &sight,
                                 SourceBytes(bytes, target->hasSource));
    }
    // Both the handle and the window are needed; either missing counts as failure and shows the
    // message.
    if (!camera || !sight) {
        ShowMessage(QStringLiteral("创建新相机视场失败!"));
        return false;
    }
    AddToNavigator(sight);
    // Only kind 1 grabs a first frame at once.
    if (kind == 1)
        sight->OnGrabFrame();
    ProjectModified = true;
    return true;
}

bool CQuelmarkApp::OpenProjectSight(int kind, const QString& module, const QString& source, CChildFrame** sight,
                                    bool addToNavigator)
{
    Q_ASSERT(sight);
    if (!sight)
        return false;
    *sight = nullptr;
    int device = 0;
    bool opened = false;
    if (kind == 1) {
        opened = OpenCameraSight(module, FindCameraModuleIndex(module), &device, sight, source.toUtf8().constData()) !=
                 nullptr;
        if (opened)
            (*sight)->OnGrabFrame();
    } else if (const std::optional<CameraTarget> target = ParseDeviceSource(module, source)) {
        int targetDevice = target->deviceIndex;
        const QByteArray bytes = target->source.toUtf8();
        opened = OpenCameraSight(target->module, FindCameraModuleIndex(target->module), &targetDevice, sight,
                                 SourceBytes(bytes, target->hasSource)) != nullptr;
    }
    // The fallback uses device, which is still 0 on the non-file path, not the parsed target
    // index.
    if (!opened) {
        // the default image folder stands in for a camera that cannot be opened
        const QString fallback = AppFolder + QStringLiteral("/resource/defacam");
        opened = OpenCameraSight(kMockgrab, FindCameraModuleIndex(kMockgrab), &device, sight,
                                 fallback.toUtf8().constData()) != nullptr;
    }
    // the project reader leaves the flag clear: its sights take their names from the file first
    if (opened && addToNavigator)
        AddToNavigator(*sight);
    return opened;
}

void CQuelmarkApp::AddToNavigator(const CChildFrame* sight) const
{
    if (CMainFrame* host = SightHost())
        host->AddToNavigator(sight);
}

void CQuelmarkApp::DeleteSight(CChildFrame* sight)
{
    if (!sight)
        return;
    const QString question = QStringLiteral("确实需要删除当前视场(%1)吗？").arg(sight->GetSightName());
    // Any answer other than Yes leaves the sight and the project untouched.
    if (ShowMessage(question, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    RemoveSight(sight, true);
    // Once the last sight is gone, the calculator page is cleared and disabled.
    if (m_sights.empty())
        if (CMainFrame* host = SightHost(); host && host->Calculator())
            host->Calculator()->ClearAndDisable(true);
    ProjectModified = true;
}

void CQuelmarkApp::RemoveSight(CChildFrame* sight, bool removeFromArray)
{
    if (!sight)
        return;
    // The navigator entry is removed by name while the sight still exists to give it.
    if (CMainFrame* host = SightHost(); host && host->Navigator())
        host->Navigator()->RemoveSight(sight->GetSightName());
    if (removeFromArray) {
        const auto it = std::find(m_sights.begin(), m_sights.end(), sight);
        if (it != m_sights.end())
            m_sights.erase(it);
    }
    delete sight;  // stops the camera and releases it before the window goes
}

void CQuelmarkApp::CloseAllSights()
{
    // Iterates over a copy, because deleting a sight fires its destroyed handler, which erases
    // from m_sights.
    const std::vector<CChildFrame*> sights = m_sights;
    for (CChildFrame* sight : sights) {
        try {
            RemoveSight(sight, false);
        } catch (...) {
            // one sight that fails to go must not leave the others' cameras running
            PostLog(-1, QStringLiteral("关闭视场失败"));
        }
    }
    // Cleared even when a removal threw, so no pointer to a deleted sight remains.
    m_sights.clear();
}

void CQuelmarkApp::OnDeleteSight()
{
    CMainFrame* host = SightHost();
    // Only an active window that is a CChildFrame is offered for deletion.
    if (auto* sight = host ? qobject_cast<CChildFrame*>(host->ActiveSight()) : nullptr)
        DeleteSight(sight);
}

bool CQuelmarkApp::AddCameraSight(bool newSight)
{
    const std::optional<AddCameraChoice> choice = AskAddCamera(newSight);
    // After Cancel, CreateCameraSight is never called and the result is false.
    return choice && CreateCameraSight(choice->kind, choice->module, choice->source);
}

void CQuelmarkApp::OnFileNewSight()
{
    // ProjectOpen is set only when a sight was actually created.
    if (AddCameraSight(true))
        ProjectOpen = true;
}

bool CQuelmarkApp::OnCmdMsg(int id)
{
    switch (id) {
    case kCmdDeleteSight: OnDeleteSight(); return true;
    case kCmdAddCamera: AddCameraSight(false); return true;
    case kCmdFileNew: OnFileNewSight(); return true;
    // Any other id goes on to the program-wide commands, which return false for unknown ids.
    default: return OnAppCommand(id);
    }
}

int CQuelmarkApp::OnUpdateCmdUi(int id)
{
    switch (id) {
    case kCmdDeleteSight:
    // Deleting and adding a camera need RunState 0 and an open project; New is always enabled.
    case kCmdAddCamera: return RunState.load() == 0 && ProjectOpen ? kUiEnabled : 0;
    case kCmdFileNew: return kUiEnabled;
    default: return AppCommandUi(id);
    }
}
