// The sight frame's calibration and output commands: scales, compensation, lens and hand-eye maps,
// view overlays, perspective correction, DXF and image export, inspection-image copies.
#include "CChildFrame.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppMessages.h"
#include "CClarityCtrl.h"
#include "CDlgAreaRefer.h"
#include "CDlgCaliPerspective.h"
#include "CDlgCompensate2d.h"
#include "CDlgExportCanvas.h"
#include "CDlgLineRefer.h"
#include "CDlgSelDirect.h"
#include "CSightView.h"
#include "DxfExport.h"
#include "ElementReadings.h"
#include "FileDialogSeam.h"
#include "FolderHelpers.h"
#include "MessageBoxSeam.h"
#include "NamedColors.h"
#include "PerspectiveCorrection.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "ToolPanels.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// The command ids this file answers; CalibCommandState lists them all, and OnCalibCommand
// dispatches them.
enum CalibCommand : int {
    kCmdCalib2dScale = 32829,
    kCmdAreaReference = 33086,
    kCmdLengthReference = 33087,
    kCmdImageCompensation = 33300,
    kCmdHandEye = 33369,
    kCmdLensDistortion = 33470,
    kCmdClarityCurve = 32830,
    kCmdGridLines = 33104,
    kCmdCoordinateRuler = 33105,
    kCmdExportSightImage = 33106,
    kCmdPrintSight = 33189,
    kCmdExportDxf = 33129,
    kCmdExportInspectionImages = 33281,
    kCmdPerspective = 31812,
};
// Bits of an update answer: 1 enabled, 2 the item carries a check mark, 4 the mark is set.
constexpr int kUiEnabled = 1;
constexpr int kUiHasCheck = 2;
constexpr int kUiChecked = 4;
// The line colour handed to the lens-distortion window.
const __zk_rgba_ kRed{255, 0, 0, 0};

// Lets ImagePtr free an image through zkDestroyImage when it leaves scope, on every return path.
struct ImageDeleter {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDeleter>;

// An [APPEARANCE] colour index as a colour: black outside the named rows.
__zk_rgba_ AppearanceColor(const ProfileKey& key) { return ToZkRgba(NamedColorAt(ReadProfileInt(key)).value_or(0)); }

// Builds a check-item answer, which always carries kUiHasCheck: Check(true, true) is 1|2|4 = 7,
// and Check(true, false) is 3.
int Check(bool enabled, bool checked) { return (enabled ? kUiEnabled : 0) | kUiHasCheck | (checked ? kUiChecked : 0); }

}  // namespace

// Writes the view's current frame into a new RGB image and hands it to the caller, who must free
// it.
ZkImage CChildFrame::CopyViewFrame() const
{
    // The 1x1 image is only the target of CopyCurrentFrame; if the copy fails, ImagePtr frees it
    // and the answer is null.
    ImagePtr copy(zkCreateImage(RIT_RGB, 1, 1));
    return copy && m_view->CopyCurrentFrame(copy.get()) ? copy.release() : nullptr;
}

int CChildFrame::CalibCommandState(int id) const
{
    static const int kCommands[] = {kCmdCalib2dScale, kCmdAreaReference, kCmdLengthReference, kCmdImageCompensation,
                                    kCmdHandEye, kCmdLensDistortion, kCmdClarityCurve, kCmdGridLines,
                                    kCmdCoordinateRuler, kCmdExportSightImage, kCmdPrintSight, kCmdExportDxf,
                                    kCmdExportInspectionImages, kCmdPerspective};
    // Any id outside this list answers -1 at once, before the view is read, so foreign commands
    // cost nothing.
    if (std::find(std::begin(kCommands), std::end(kCommands), id) == std::end(kCommands))
        return -1;  // asked for every command: touch the view only for ours
    // One of ours before the views exist: 0, disabled and without a check mark.
    if (!m_view || !m_childView)
        return 0;
    const bool frame = m_view->IsFrameFeeded();
    const int viewType = m_view->GetViewType();
    // Editing state: view type -1 or -2, the sight stopped and a frame already fed.
    const bool editing = (viewType == -1 || viewType == -2) && !IsRunning() && frame;
    switch (id) {
    case kCmdCalib2dScale:
    // Scale and compensation need a camera, a run mode of 0 or 1 (stopped or monitor) and a frame.
    case kCmdImageCompensation: return m_camera && m_runMode.load() <= 1 && frame ? kUiEnabled : 0;
    case kCmdAreaReference:
    case kCmdLengthReference:
    case kCmdPerspective: return editing ? kUiEnabled : 0;
    case kCmdHandEye:
    // Hand-eye and lens calibration need a monitor run (mode 1), a camera and a frame.
    case kCmdLensDistortion: return m_camera && m_runMode.load() == 1 && frame ? kUiEnabled : 0;
    // The three overlay toggles are always enabled; the check bit mirrors the view's current
    // state.
    case kCmdClarityCurve: return Check(true, m_view->IsClarityCtrlVisible());
    case kCmdGridLines: return Check(true, m_view->IsToolVisible(ZVT_GRID));
    case kCmdCoordinateRuler: return Check(true, m_view->IsToolVisible(ZVT_RULERS));
    case kCmdExportSightImage:
    case kCmdPrintSight:
    case kCmdExportDxf: return kUiEnabled;
    // The inspection images may be copied only while the sight is stopped.
    case kCmdExportInspectionImages: return IsRunning() ? 0 : kUiEnabled;
    default: return -1;
    }
}

bool CChildFrame::OnCalibCommand(int id)
{
    // The first call rejects foreign ids. The second re-checks the enable bit, because a shortcut
    // key or a stale menu can arrive while the command does not apply.
    if (CalibCommandState(id) < 0)
        return false;
    if (!(CalibCommandState(id) & kUiEnabled))
        return true;  // a key or a stale menu: the command does not apply now
    switch (id) {
    case kCmdCalib2dScale:
        // After the scale window closes, the measuring elements are recomputed with the possibly
        // changed scale.
        ktrShowCalib2dWin(m_view, m_view->GetUE(), AppearanceColor(ProfileKeys::kAlignerLineColor), this);
        RefreshAfterScale();
        break;
    case kCmdAreaReference:
    case kCmdLengthReference: OnSetReference(id == kCmdAreaReference); break;
    case kCmdImageCompensation: OnImageCompensation(); break;
    case kCmdHandEye: OnHandEyeCalibration(); break;
    case kCmdLensDistortion: ktrShowCalibLensDistortionWin(m_view, kRed, &m_view->RobotMap().m_lens, this); break;
    case kCmdClarityCurve:
        // Toggling the curve's visibility is followed by FollowView, which lets the clarity
        // control follow the view's new state.
        m_view->SetClarityCtrlVisible(!m_view->IsClarityCtrlVisible());
        m_clarity->FollowView();
        break;
    case kCmdGridLines: m_view->SetToolVisible(ZVT_GRID, !m_view->IsToolVisible(ZVT_GRID), 1); break;
    case kCmdCoordinateRuler: m_view->SetToolVisible(ZVT_RULERS, !m_view->IsToolVisible(ZVT_RULERS), 1); break;
    case kCmdExportSightImage: OnExportSightImage(); break;
    case kCmdPrintSight: OnPrintSight(); break;
    case kCmdExportDxf: OnExportDxf(); break;
    case kCmdExportInspectionImages: OnExportInspectionImages(); break;
    case kCmdPerspective: OnPerspectiveCorrection(); break;
    default: break;
    }
    return true;
}

void CChildFrame::RefreshAfterScale()
{
    // Measuring readings depend on the unit scale, so they are recalculated before the refresh
    // with flags 3.
    m_view->RecalcMeasureElements();
    m_view->Refresh(3);
}

void CChildFrame::OnSetReference(bool area)
{
    // The frame copy is owned here and outlives the dialog; it may be null if the view had nothing
    // to copy.
    const ImagePtr frame(CopyViewFrame());
    std::unique_ptr<CDlgScaleRefer> dialog;
    if (area)
        dialog = std::make_unique<CDlgAreaRefer>(this);
    else
        dialog = std::make_unique<CDlgLineRefer>(this);
    dialog->m_pImage = frame.get();
    dialog->m_pUnitExchange = m_view->GetUE();
    dialog->exec();
    // The refresh runs whatever the dialog's answer, since the reference may have changed the unit
    // exchange.
    RefreshAfterScale();
}

void CChildFrame::OnImageCompensation()
{
    // Without a fed frame there is nothing to compensate against, so only the notice is shown.
    if (!m_view->IsFrameFeeded()) {
        ShowMessage(QStringLiteral("当前视场没有图像，不能设置位置补正"));
        return;
    }
    CDlgCompensate2d dialog(this);
    dialog.m_pSight = m_view;
    dialog.exec();
}

void CChildFrame::OnHandEyeCalibration()
{
    // Only tools of subclass 616 are cloned. The window receives these clones, never the view's
    // own tool objects; `clones` owns them while the window runs.
    std::vector<std::unique_ptr<CUCObj>> clones;
    std::vector<CUCObj*> tools;
    for (const auto& tool : m_view->GetToolList())
        if (tool->GetSubclassType() == 616)
            if (CUCObj* clone = tool->Clone(nullptr)) {
                clones.emplace_back(clone);
                tools.push_back(clone);
            }
    ktrShowCalibRobotEyeWin(m_view, tools, AppearanceColor(ProfileKeys::kGridLineColor),
                            AppearanceColor(ProfileKeys::kDynamicRoiColor), &m_view->RobotMap(), this);
    for (auto& clone : clones)
        clone->Destroy(0);
}

// The whole export is delegated to ExportSightDxf over the sight's view.
bool CChildFrame::ExportDxf(const QString& path) { return ExportSightDxf(*m_view, path); }

void CChildFrame::OnExportDxf()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = QStringLiteral("DXF R12 (*.dxf1);;DXF 2000/2002 (*.dxf2)");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    // the suffix follows the chosen filter
    const QString suffix = answer.selectedFilter.contains(QLatin1String("dxf2")) ? QStringLiteral("dxf2")
                                                                                  : QStringLiteral("dxf1");
    // Only a failed write is reported to the operator, as a message box.
    if (!ExportDxf(WithDefaultSuffix(answer.path, suffix)))
        ShowMessage(QStringLiteral("文件保存错误！"));
}

void CChildFrame::OnExportSightImage()
{
    CDlgExportCanvas dialog(this);
    dialog.m_pSource = m_view;
    dialog.exec();
}

void CChildFrame::OnPrintSight()
{
    const ImagePtr picture(RenderSightCanvas());
    PrintSightPicture(picture.get(), GetSightName(), this);
}

void CChildFrame::OnExportInspectionImages()
{
    CDlgSelDirect chooser(this);
    // A cancelled chooser, or one answering an empty folder, copies nothing.
    if (chooser.exec() != QDialog::Accepted || chooser.GetPath().isEmpty())
        return;
    // the underscore keeps sight1 from taking sight10's images
    CopyLogImages(GetLogImageFolder(), chooser.GetPath(), GetSightName() + QLatin1Char('_'));
}

void CChildFrame::OnPerspectiveCorrection()
{
    // Without a frame copy no dialog opens.
    const ImagePtr frame(CopyViewFrame());
    if (!frame)
        return;
    CDlgCaliPerspective dialog(this);
    dialog.m_pImage = frame.get();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The plan is computed from the four picked corners, the real width and height, the enlarge
    // switch and the frame size. A null plan means nothing is shown.
    const auto plan = PlanPerspective(dialog.m_ptCorners, dialog.m_dRealWidth, dialog.m_dRealHeight,
                                      dialog.m_bEnlarge != 0, zkiGetWidth(frame.get()), zkiGetHeight(frame.get()));
    if (!plan)
        return;
    // The upright image produced from the frame and the corners; on failure nothing changes.
    const ImagePtr target(CorrectPerspective(frame.get(), *plan, dialog.m_ptCorners));
    if (!target)
        return;
    if (dialog.m_bNewSight) {
        // The main window receives the raw pointer to target; target is still freed here when the
        // function returns after the send.
        SendAppMessage(MainWindowReceiver(), MsgNewImageSight, reinterpret_cast<std::intptr_t>(target.get()), 0);
        return;
    }
    // The corrected pixels are pasted into the frame copy at the plan's offset and size, so the
    // rest of the frame stays around them.
    zkCopyPixels(target.get(), 0, 0, plan->width, plan->height, frame.get(), plan->x, plan->y, -1, -1);
    // The composite is only displayed; the sight image is left as it was.
    m_view->FeedFrame(frame.get(), 1);  // shown only: the sight image stays as it was
}

void CChildFrame::ExportElementReadings()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    // The filter is written in the Windows "description|pattern||" form and converted to a Qt
    // filter.
    request.filter = QtFilterFromWindows(QStringLiteral("%1二次元文件|*.txt||").arg(AppName));
    request.defaultSuffix = QStringLiteral("txt");
    const FileDialogAnswer answer = AskFileDialog(request);
    if (!answer.Accepted())
        return;
    // The source text is the module name followed by the device index, for example "Gigegrab0".
    const QString source = QStringLiteral("%1%2").arg(m_module).arg(m_deviceIndex);
    // A failed write goes to the log rather than to a message box.
    if (!WriteElementReadings(WithDefaultSuffix(answer.path, request.defaultSuffix), *m_view, source))
        PostLog(-1, QStringLiteral("二次元文件保存失败"));
}
