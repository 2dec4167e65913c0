// The sight frame: window life, binding to a camera, saved settings, source changes and routing.
#include "CChildFrame.h"

#include "SightOptions.h"

#include "AppLog.h"
#include "AppMessages.h"
#include "CChildView.h"
#include "CClarityCtrl.h"
#include "CSightView.h"
#include "CameraSetup.h"
#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"
#include "ProcessFile.h"
#include "ScriptReadingSink.h"
#include "Settings.h"
#include "SightNames.h"
#include "SightRegistry.h"
#include "SightSource.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QMdiArea>
#include <QMenu>
#include <QStringList>

#include <cstdint>

namespace {
// Command ids this frame handles; OnCmdMsg, OnUpdateCmdUi and OnUpdateCmdText must agree on them.
constexpr int kCmdFileClose = 57602;
constexpr int kCmdGrabFrame = 32837;
constexpr int kCmdForceGrey = 33278;
constexpr int kCmdCameraProperties = 33135;
constexpr int kCmdRecordVideo = 32828;
constexpr int kCmdBlankFrame = 33243;
constexpr int kCmdSaveImage = 32840;
constexpr int kCmdOpenImage = 32839;
constexpr int kCmdExportProcess = 33390;
constexpr int kCmdImportProcess = 33414;
// OnUpdateCmdUi returns these as bits: enabled, checkable and checked is 1 | 2 | 4 = 7; checkable
// but disabled and unchecked is 2.
constexpr int kUiEnabled = 1;
constexpr int kUiHasCheck = 2;
constexpr int kUiChecked = 4;
constexpr int kClarityMargin = 4;  // the curve's distance from the view's top left corner
}  // namespace

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    // Qt does not delete the frame when it closes; the frame must be deleted explicitly.
    setAttribute(Qt::WA_DeleteOnClose, false);  // sights are removed by the application, never closed
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Close))
                action->setEnabled(false);  // the close item is greyed, as the close box is gone
    m_childView = new CChildView(this);
    m_childView->setObjectName(QStringLiteral("childView"));
    setWidget(m_childView);
    m_view = m_childView->GetSightView();
    // The clarity curve reads m_view but is a child of the child view, placed at the margin above
    // it.
    m_clarity = new CClarityCtrl(m_view, m_childView);
    m_clarity->setObjectName(QStringLiteral("clarityCtrl"));
    m_clarity->move(kClarityMargin, kClarityMargin);
    // Image commands from the view come back as plain ids through OnImageCommand.
    m_childView->SetImageCommandHandler([this](CChildView::ImageCommand command) { OnImageCommand(static_cast<int>(command)); });
    // The directory gives the other sights' names and a lookup that returns null when there is no
    // registry or no sight has that name.
    m_childView->SetSightDirectory({[this] { return OtherSightNames(); }, [](const QString& name) -> CSightView* {
                                        CChildFrame* sight = Sights() ? Sights()->FindSightByName(name) : nullptr;
                                        return sight ? sight->GetSightView() : nullptr;
                                    }});
    // A failed canvas is only logged; construction goes on and m_created records it.
    m_created = m_childView->IsCanvasCreated();
    if (!m_created)
        qWarning("Failed to create view window");
    // The destructor undoes this connection first.
    connect(this, &QMdiSubWindow::windowStateChanged, this, &CChildFrame::OnWindowStateChanged);
    PrepareSink();
}

CChildFrame::~CChildFrame()
{
    // the base class still reports the deactivation of a window being destroyed: not to this part
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, &CChildFrame::OnWindowStateChanged);
    // the camera goes before the view its callback feeds
    StopCamera(true);
    m_camera.reset();
}

bool CChildFrame::InitSight(SightCameraRecord record)
{
    // AttachCamera does nothing when the record has no camera or this frame already has one; the
    // assert catches that only in debug builds.
    AttachCamera(std::move(record));
    Q_ASSERT(m_camera);
    m_view->SetPixelBarType(2);
    m_view->SetPixelBarFontSize(18);
    ApplySightOptions(SightOptionValues::FromSettings());
    // OnWindowStateChanged emits SightActivated only once this is set.
    m_initialised = true;
    m_view->SetNotifyWnd(MainWindowReceiver());
    m_view->SetCursorNotify([](int x, int y, unsigned rgb) {
        // x in the low and y in the high 16 bits, each as a signed 16-bit number
        const auto position = static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                              static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16;
        PostToMainWindow(MsgCursorPixel, static_cast<std::intptr_t>(position), static_cast<std::intptr_t>(rgb));
    });
    return true;
}

void CChildFrame::ApplySightOptions(const SightOptionValues& values)
{
    m_redMagicForce = values.redMagicForce;
    m_greenMagicForce = values.greenMagicForce;
    m_blueMagicForce = values.blueMagicForce;
    m_dynamicCreateElem2 = values.dynamicCreateElem2;
    m_dynamicCreateAnalyzeWin = values.dynamicCreateAnalyzeWin;
    // The view gets copies of these flags, so a later options change must call this again.
    m_view->m_createAfterRuler = m_dynamicCreateElem2;
    m_view->m_openAnalysis = m_dynamicCreateAnalyzeWin;
    m_view->SetMagnifySize(values.magnifierSize, static_cast<float>(values.magnifierTimes));
}

void CChildFrame::AttachCamera(SightCameraRecord record)
{
    Q_ASSERT(record.camera && !m_camera);
    if (!record.camera || m_camera)
        return;
    // The raw handle is used for setup while ownership stays in the record until the move below.
    ZcbCamera camera = record.camera.get();
    const SavedCameraSettings saved = LoadSavedCameraSettings(camera, record.module, record.deviceIndex);
    // The rotation is set before SetupCamera because the format is configured with
    // m_image.IsRot90().
    m_image.SetRot90(saved.rot90);
    SetupCamera(camera, record.module, saved.applySavedSize, saved.severalResolutions, saved.resolutionIndex,
                saved.width, saved.height);
    m_camera = std::move(record.camera);
    m_module = record.module;
    // Only the Reelgrab module sets m_endsWithSource.
    m_endsWithSource = m_module == QLatin1String("Reelgrab");
    m_deviceIndex = record.deviceIndex;
    m_profileIndex = record.profileIndex;

    // The new name must differ from the other sights in the same MDI area; without an area the
    // list is empty.
    QStringList others;
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* window : area->subWindowList())
            if (auto* sight = qobject_cast<CChildFrame*>(window); sight && sight != this)
                others << sight->GetSightName();
    m_view->SetReadingSink(ScriptEngineReadingSink());
    SetSightName(MakeUniqueSightName(others));
}

int CChildFrame::SetupCamera(ZcbCamera camera, const QString& module, bool applySavedSize, bool severalResolutions,
                             int resolutionIndex, int width, int height)
{
    Q_ASSERT(camera);
    if (!camera)
        return -1;
    // The user data lets the static OnFrameArrival callback find this frame, so the camera must be
    // stopped before the frame goes.
    zcbSetUserData(camera, this);
    zcbSetFrameArrivalCallback(camera, &CChildFrame::OnFrameArrival);
    const std::optional<CameraFormat> format = ConfigureCameraFormat(
        camera, module, applySavedSize, severalResolutions, resolutionIndex, width, height, m_image.IsRot90());
    // -1 leaves the view's format untouched when no format is found or the image cannot be reset.
    if (!format || !m_image.Reset(format->type, format->width, format->height))
        return -1;
    m_view->SetSightFormat(format->type, format->width, format->height);
    // A format type of 8 is treated as grey: 8 bits per pixel, otherwise 24.
    const bool grey = format->type == 8;
    ResetVideoDescEx(&m_videoDesc, grey ? 0x8008 : 0x8018, format->width, format->height, 400000, grey ? 8 : 24);
    // Feeds the freshly reset image to the view once.
    m_image.Feed(m_view, 0);
    return 0;
}

QString CChildFrame::GetSightName() const { return m_view->GetName(); }
CSightView* CChildFrame::GetSightView() const { return m_view; }

void CChildFrame::SetSightName(const QString& name)
{
    m_view->SetName(name);
    RefreshTitle();
}

void CChildFrame::RefreshTitle()
{
    // Without a camera the title is not changed.
    if (m_camera)
        setWindowTitle(GetSightName());
}

double CChildFrame::FrameRate() const { return m_camera ? zcbGetFrameRate(m_camera.get()) : 0.0; }
bool CChildFrame::IsEditionLocked() const { return m_view->IsEditionLocked(); }
int CChildFrame::RulerType() const { return m_view->GetRuler()->GetRulerType(); }

bool CChildFrame::IsSameCamera(const QString& module, int deviceIndex) const
{
    return m_module == module && m_deviceIndex == deviceIndex;
}

QString CChildFrame::GetSourceString() const
{
    // A physical source is the module plus the device index, e.g. "Gigegrab0". A virtual source
    // uses text -2 and falls back to "Mockgrab" when that is empty.
    if (!IsVirtualModule(m_module))
        return m_module + QString::number(m_deviceIndex);
    const std::string text = ZcbResolutionText(m_camera.get(), -2);
    return text.empty() ? QStringLiteral("Mockgrab") : QString::fromStdString(text);
}

ProjectSightRecord CChildFrame::ProjectRecord() const
{
    // A kept record wins until ChangeSource clears m_hasKeptRecord.
    if (m_hasKeptRecord)
        return m_keptRecord;
    return {m_module, m_deviceIndex, GetSourceString()};
}

void CChildFrame::ChangeSource(const QString& source)
{
    // Only virtual modules change source, and only while not running.
    if (!IsVirtualModule(m_module) || IsRunning())
        return;
    ZcbCameraPtr camera = ZcbCreateCamera(SightModulePath(m_module).toStdString(),
                                          source.toUtf8().constData(), ZCB_CREATE_NEW_SOURCE);
    // On failure the old camera and any kept record stay as they were.
    if (!camera || !zcbOpen(camera.get(), m_deviceIndex, nullptr))
        return;  // the old camera stays
    m_camera = std::move(camera);  // the old one is stopped, closed and destroyed here
    m_hasKeptRecord = false;
    // Setup uses the new camera's own size, not saved settings.
    SetupCamera(m_camera.get(), m_module, false, false, 0, zcbGetWidth(m_camera.get()),
                zcbGetHeight(m_camera.get()));
}

void CChildFrame::UpdatePixelBarText(int type, bool cameraText)
{
    if (!m_view->IsPixelBarVisible())
        return;
    // Type 1 shows the camera's text or the current time; type 2 clears the bar. Other types, and
    // empty camera text, leave the bar's text as it was.
    if (type == 1 && cameraText) {
        const std::string text = ZcbResolutionText(m_camera.get(), -1);
        if (!text.empty())
            m_view->SetPixelBarText(text);
    } else if (type == 1) {
        m_view->SetPixelBarText(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
    } else if (type == 2) {
        m_view->SetPixelBarText(std::string());
    }
}

bool CChildFrame::event(QEvent* event)
{
    // Application messages are recognised by their event class; everything else goes to the base
    // class.
    if (auto* message = dynamic_cast<CAppMessageEvent*>(event)) {
        switch (message->Message()) {
        case MsgVideoSourceEnded: OnVideoSourceEnded(); return true;
        case MsgCameraSetupChanged: OnCameraSetupChanged(); return true;
        case MsgMediaNotify: OnMediaNotify(message->WParam(), message->LParam()); return true;
        default: break;
        }
    }
    return QMdiSubWindow::event(event);
}

void CChildFrame::OnCameraSetupChanged()
{
    // While running or without a camera the change is ignored. Otherwise the size is reread from
    // the camera.
    if (IsRunning() || !m_camera)
        return;
    const int width = zcbGetWidth(m_camera.get());
    const int height = zcbGetHeight(m_camera.get());
    SetupCamera(m_camera.get(), m_module, false, false, 0, width, height);
    emit StatusTextRequested(2, QStringLiteral("分辨率:%1 X %2").arg(width).arg(height));
    emit StatusTextRequested(1, QStringLiteral("坐标：0,0"));
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // This also makes kCmdFileClose's close() a no-op.
    event->ignore();  // only the application removes a sight
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    RefreshTitle();
}

void CChildFrame::focusInEvent(QFocusEvent* event)
{
    QMdiSubWindow::focusInEvent(event);
    // Focus is forwarded so keys reach the child view rather than the frame.
    m_childView->setFocus();
}

void CChildFrame::OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    // Reacts only to the change into the active state, not to state changes while already active.
    if (!(newState & Qt::WindowActive) || (oldState & Qt::WindowActive))
        return;
    RefreshTitle();
    if (m_initialised)
        emit SightActivated(this);
}

bool CChildFrame::OnCmdMsg(int id)
{
    switch (id) {
    case kCmdFileClose: close(); return true;  // the close request is refused
    case kCmdGrabFrame: OnGrabFrame(); return true;
    case kCmdForceGrey: OnForceGrey(); return true;
    case kCmdCameraProperties: OnCameraProperties(); return true;
    case kCmdRecordVideo: OnRecordVideo(); return true;
    case kCmdBlankFrame: OnBlankFrame(); return true;
    case kCmdSaveImage: OnSaveImage(); return true;
    case kCmdOpenImage: OnOpenImage(); return true;
    case kCmdExportProcess: OnExportProcess(); return true;
    case kCmdImportProcess: OnImportProcess(); return true;
    default:
        if (IsImageCommand(id)) {
            CopySightImageToClipboard();
            return true;
        }
        // Calibration commands are tried first; mark commands get the id only when that returns
        // false.
        return OnCalibCommand(id) || OnMarkCommand(id);
    }
}

int CChildFrame::OnUpdateCmdUi(int id)
{
    switch (id) {
    case kCmdFileClose: return kUiEnabled;
    case kCmdGrabFrame: return CanGrabFrame() ? kUiEnabled : 0;
    case kCmdForceGrey: {
        // m_runMode is read atomically. Force-grey stays checkable while disabled.
        const bool enabled = m_camera && m_runMode.load() <= 1;
        return (enabled ? kUiEnabled : 0) | kUiHasCheck | (m_image.IsForceGrey() ? kUiChecked : 0);
    }
    case kCmdCameraProperties: return m_camera && m_runMode.load() <= 1 ? kUiEnabled : 0;
    case kCmdRecordVideo: return m_runMode.load() == 1 ? kUiEnabled : 0;
    case kCmdBlankFrame:
    case kCmdOpenImage: return m_camera && m_runMode.load() == 0 ? kUiEnabled : 0;
    case kCmdSaveImage: return m_view->IsFrameFeeded() ? kUiEnabled : 0;
    case kCmdExportProcess:
    case kCmdImportProcess: return IsRunning() ? 0 : kUiEnabled;
    default:
        if (IsImageCommand(id))
            return kUiEnabled;
        // A negative state means the id is not a calibration command, so the mark commands decide.
        if (const int calib = CalibCommandState(id); calib >= 0)
            return calib;
        return MarkCommandState(id);
    }
}

QString CChildFrame::OnUpdateCmdText(int id) const
{
    if (id == kCmdRecordVideo)
        return IsRecording() ? QStringLiteral("停止录制") : QStringLiteral("录制视频");
    return QString();
}

bool CChildFrame::SaveProcessFile(const QString& path)
{
    if (WriteProcessFile(path, *m_view))
        return true;
    ShowMessage(QStringLiteral("保存文件错误"));
    return false;
}

void CChildFrame::OnExportProcess()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    // The default file name is the sight's name with ".tlmr".
    request.fileName = QStringLiteral("%1.tlmr").arg(GetSightName());
    request.filter = QtFilterFromWindows(QStringLiteral("检测工艺文件|*.tlmr||"));
    request.defaultSuffix = QStringLiteral("tlmr");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (answer.Accepted())
        SaveProcessFile(WithDefaultSuffix(answer.path, request.defaultSuffix));
}

void CChildFrame::OnImportProcess()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.caption = QStringLiteral("导入检测工艺");
    request.filter = QtFilterFromWindows(QStringLiteral("检测工艺文件|*.tlmr||"));
    request.defaultSuffix = QStringLiteral("tlmr");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    // A read failure shows a message and skips the refresh.
    if (!ReadProcessFile(answer.path, *m_view)) {
        ShowMessage(QStringLiteral("文件读取错误"));
        return;
    }
    m_view->Refresh(3);
}
