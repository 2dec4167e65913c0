// The single inspection of the active sight's current frame, outside a run.
#include "RunControl.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "InspectionCycle.h"
#include "ProcessScriptComposer.h"
#include "RunControlHost.h"
#include "RunPanes.h"
#include "ScriptHostFunctions.h"
#include "SharedHelpers.h"

#include <QElapsedTimer>

#include <memory>

namespace {

struct ImageDestroy {
    // Deleter for the scratch image's unique_ptr, so the image is freed on every path out of
    // InspectActiveOnce.
    void operator()(ZkImageRec* image) const noexcept { zkDestroyImage(image); }
};

}  // namespace

void RunControl::OnInspectCurrent()
{
    // Only while idle; during any run the command does nothing.
    if (RunState.load() != 0)
        return;
    const std::optional<RunSight> active = m_host.ActiveSight();
    if (!active) {
        PostLog(-1, QStringLiteral("没有活动视场，无法检测"));
        return;
    }
    ScriptStopping = 0;  // a stopped run left it raised; this script must run to its end
    // Same opening order as an inspection run: the device, then the store, each unwound on
    // failure.
    if (!m_output->OpenCommDevice()) {
        m_output->CloseCommDevice();
        return;
    }
    if (!m_store.Open((AppFolder + QStringLiteral("/appvars.zoldb")).toStdString(), InspectTaskType.load())) {
        m_output->CloseCommDevice();
        return;
    }
    // The run context's store and window are set for the helpers InspectActiveOnce calls.
    m_context.store = &m_store;
    m_context.mainWindow = m_host.MainWindow();
    if (!active->view->PrepareCompensation()) {  // its refusal is logged by the sight
        m_store.Close();
        m_output->CloseCommDevice();
        return;
    }
    SetScriptTraceReceiver(m_context.mainWindow);
    // A script that fails to build is logged, and the engine, store and device are still closed
    // below.
    if (ComposeScript())
        InspectActiveOnce(*active);
    else
        PostLog(-1, QStringLiteral("脚本编译错误。"));
    CloseInspection();
    // Compensation is cleared after the engine is closed, putting moved tools back in place.
    active->view->ClearCompensation();
}

void RunControl::InspectActiveOnce(const RunSight& sight)
{
    QElapsedTimer elapsed;
    elapsed.start();
    PostLog(0, QStringLiteral("\r\n开始检测当前图像..."));
    std::unique_ptr<ZkImageRec, ImageDestroy> image(zkCreateImage(24, 120, 80));
    InspectRunContext context;  // the cycle's helpers need one; the run's stays untouched
    context.mainWindow = m_context.mainWindow;
    InspectionCycle cycle(context, {sight}, m_engine);
    // Parameters are copied into the script before on_before_inspect runs.
    InspectionCycle::CopyParametersToScript(m_engine, m_store, m_context.mainWindow);
    // Alignment is published with true before the hook and again with false after compensation of
    // the frame.
    cycle.PublishAlignment(sight, true);
    QString error;
    if (!m_engine.CallProc(QStringLiteral("on_before_inspect"), error))
        PostLog(-1, error);
    // Without a current frame the sight is not inspected, but on_after_inspect still runs.
    if (sight.view->CopyCurrentFrame(image.get())) {
        cycle.Compensate(sight, image.get());
        cycle.PublishAlignment(sight, false);
        sight.view->InspectFrame(image.get());
    } else {
        PostLog(-1, QStringLiteral("视场%1相机没有图像").arg(sight.name));
    }
    // Results are copied back from the script only when on_after_inspect succeeded; otherwise its
    // error is logged.
    const bool after = m_engine.CallProc(QStringLiteral("on_after_inspect"), error) != 0;
    if (after) {
        sight.view->UpdateMarksFromScript(m_engine);
        InspectionCycle::CopyVariablesFromScript(m_store.GetCategory(), m_store, m_engine, m_context.mainWindow);
        int ack = 0;
        // zol.ack replaces the result code only when the script defines it; otherwise the previous
        // code stays and is logged.
        if (m_engine.GetVarVal(QStringLiteral("zol"), QStringLiteral("ack"), ack))
            m_context.resultCode = ack;
        PostLog(0, QStringLiteral("当前检测任务类型: %1, 结果码: %2")
                       .arg(TaskTypeName(InspectTaskType.load()))
                       .arg(m_context.resultCode.load()));
        m_store.PostFlaggedValues([](int level, const std::string& text) {
            PostLog(level, QString::fromStdString(text));
        });
    } else {
        PostLog(-1, error);
    }
    // The scratch image is freed before the panes and views are refreshed.
    image.reset();
    m_host.Panes().UpdateReadingValues();  // the readings pane would go on showing the previous pass
    m_host.RefreshViews({sight});
    PostLog(0, QStringLiteral("检测结束，耗时%1毫秒。").arg(elapsed.elapsed()));
}
