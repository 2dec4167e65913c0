// The cycle functions of the inspection run.
#include "InspectionCycle.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "InspectRunContext.h"
#include "LogLine.h"
#include "Settings.h"
#include "SightImage.h"
#include "ZkImageFile.h"

#include <memory>
#include <utility>

namespace {

// The deleter lets ImagePtr destroy the images made in SaveRecordImages on every path, including a
// failed copy or save.
struct ImageDestroy {
    void operator()(ZkImageRec* image) const noexcept { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDestroy>;

// Log lines are posted to the window rather than written to it directly, because the cycle
// functions can run on the worker thread.
void PostLine(QObject* window, int level, const QString& text)
{
    PostAppMessage(window, MsgLogLine, 0, 0, std::make_unique<LogLine>(level, text));
}

bool IsParameter(const __avm_field_* v) { return v->parameterFlag != 0; }
// A variable with the parameter flag is never a result, even when it is also flagged for display
// or output.
bool IsResult(const __avm_field_* v) { return v->parameterFlag == 0 && (v->displayFlag != 0 || v->outputFlag != 0); }

// Booleans are passed from intValue as true when nonzero. An unknown type returns false, which
// stops CopyParametersToScript at that variable.
bool SetParameter(CInterpreteZol& engine, const __avm_field_* v)
{
    const QString table = QStringLiteral("var"), key = QString::fromStdString(v->name);
    switch (v->type) {
    case AVM_INTEGER: return engine.SetVarVal(table, key, v->index, v->intValue) != 0;
    case AVM_BOOLEAN: return engine.SetVarVal(table, key, v->index, v->intValue != 0) != 0;
    case AVM_REAL: return engine.SetVarVal(table, key, v->index, v->realValue) != 0;
    case AVM_TEXT: return engine.SetVarVal(table, key, v->index, v->text.c_str()) != 0;
    default: return false;
    }
}

// For text, only the engine read can fail, because the result of SetFromText is not checked.
bool GetResult(CInterpreteZol& engine, CAppVarsManager& store, __avm_field_* v)
{
    const QString table = QStringLiteral("var"), key = QString::fromStdString(v->name);
    switch (v->type) {
    case AVM_BOOLEAN: {
        bool value = false;
        return engine.GetVarVal(table, key, v->index, value) && store.SetBool(v, value);
    }
    case AVM_INTEGER: {
        int value = 0;
        return engine.GetVarVal(table, key, v->index, value) && store.SetInt(v, value);
    }
    case AVM_REAL: {
        double value = 0;
        return engine.GetVarVal(table, key, v->index, value) && store.SetReal(v, value);
    }
    case AVM_TEXT: {
        QString value;
        if (!engine.GetVarVal(table, key, v->index, value))
            return false;
        store.SetFromText(v, value.toStdString());
        return true;
    }
    default: return false;
    }
}

}  // namespace

InspectionCycle::InspectionCycle(InspectRunContext& context, std::vector<RunSight> sights, CInterpreteZol& engine)
    : m_context(context), m_sights(std::move(sights)), m_engine(engine)
{
}

void InspectionCycle::Log(const QString& text) const { PostLine(m_context.mainWindow, -1, text); }

void InspectionCycle::InspectSights(bool hooks, bool refresh)
{
    // The counter grows before any image is taken, so ImagePath and SaveRecordImages in the same
    // cycle use this cycle's number.
    ++m_context.imageCounter;
    int ok = 1;
    for (const RunSight& sight : m_sights)
        PublishAlignment(sight, true);
    QString error;
    if (hooks && !m_engine.CallProc(QStringLiteral("on_before_inspect"), error)) {
        Log(error);
        // A failed hook only clears ok; images are still taken and inspected, and the cycle
        // finishes.
        ok = 0;
    }
    for (const RunSight& sight : m_sights) {
        TakeImage(sight, ok);  // the steps below run on the image left from before when it failed
        if (m_context.frameInfoMode > 0 && sight.updatePixelBarText)
            sight.updatePixelBarText(m_context.frameInfoMode);  // each cycle's time stamp
        // The compensation result is ignored here; PublishAlignment still publishes whatever the
        // sight's compensation fields hold.
        Compensate(sight, m_context.scratchImage);
        PublishAlignment(sight, false);
        sight.view->InspectFrame(m_context.scratchImage);  // whatever the compensation found
    }
    if (hooks && !m_engine.CallProc(QStringLiteral("on_after_inspect"), error)) {
        Log(error);
        ok = 0;
    }
    if (refresh)
        RefreshSightMarks();
    // The ok flag is written once, at the end, so readers never see a value from the middle of a
    // cycle.
    m_context.cycleOk = ok;
}

void InspectionCycle::TakeImage(const RunSight& sight, int& ok)
{
    const QString failed = QStringLiteral("视场%1相机图像获取失败").arg(sight.name);
    // A Mockgrab sight, or current-frame-only mode, triggers a fresh shot into the scratch image.
    // Any other sight copies the view's current frame.
    if (sight.IsMockgrab() || m_context.currentFrameOnly) {
        if (!sight.image->TriggerShot(sight.camera, m_context.scratchImage)) {
            Log(failed);
            ok = 0;
            return;
        }
        sight.image->Feed(sight.view, 0);  // the view shows what this cycle inspects
        return;
    }
    if (!sight.view->CopyCurrentFrame(m_context.scratchImage)) {
        Log(failed);
        ok = 0;
    }
}

bool InspectionCycle::Compensate(const RunSight& sight, ZkImage image)
{
    if (!sight.view->ApplyCompensation(image))
        return false;
    // The aligned image is fed to the view only after compensation succeeded and the sight aligns
    // the image rather than its tools.
    if (AlignsImage(sight))
        sight.view->FeedFrame(image, 0);  // the operator sees the part where the tools stand
    return true;
}

bool InspectionCycle::AlignsImage(const RunSight& sight)
{
    const CCompensate2dParams& c = sight.view->GetCompensation();
    return c.mode != 0 && c.alignImage != 0;
}

void InspectionCycle::PublishAlignment(const RunSight& sight, bool reset)
{
    const CCompensate2dParams& c = sight.view->GetCompensation();
    if (c.mode == 0)
        return;
    // Sets five fields in the sight's own script table, each set to 0.0 when reset is true.
    const std::pair<const char*, double> fields[] = {
        {"ALIGN_OX", c.dx}, {"ALIGN_OY", c.dy}, {"ALIGN_CX", c.centreX}, {"ALIGN_CY", c.centreY}, {"ALIGN_ANGLE", c.dAngle},
    };
    for (const auto& [key, value] : fields)
        m_engine.SetVarVal(sight.name, QString::fromLatin1(key), reset ? 0.0 : value);
}

void InspectionCycle::RefreshSightMarks()
{
    for (const RunSight& sight : m_sights)
        sight.view->UpdateMarksFromScript(m_engine);
}

void InspectionCycle::WrapCounter()
{
    // For example, a limit of 100 turns 250 into 50 and 100 into 0. A limit of 0 or below never
    // wraps.
    if (m_context.counterLimit > 0 && m_context.imageCounter >= m_context.counterLimit)
        m_context.imageCounter %= m_context.counterLimit;
}

QString InspectionCycle::ImagePath(const RunSight& sight) const
{
    // Takes the low 32 bits as a signed number, so 2^32 + 5 gives 5 and 0xFFFFFFFF gives -1.
    const auto counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_context.imageCounter & 0xFFFFFFFF));
    // For example, folder "img", sight "A", prefix "P", counter 7 and extension "bmp" give
    // "img/A_P_7.bmp".
    return QStringLiteral("%1/%2_%3_%4.%5")
        .arg(m_context.imageFolder, sight.name, m_context.filePrefix)
        .arg(counter)
        .arg(m_context.extension);
}

void InspectionCycle::SnapshotSights()
{
    // The counter grows once per snapshot, not once per sight, so all sights save under the same
    // number.
    ++m_context.imageCounter;
    for (const RunSight& sight : m_sights) {
        // a Mockgrab sight's grab does nothing in an inspection run: the cycle's shot is its frame
        if (!sight.view->CopyCurrentFrame(m_context.scratchImage)) {
            Log(QStringLiteral("视场%1相机图像获取失败").arg(sight.name));
            // A failed copy skips the save for that sight only; the other sights are still
            // handled.
            continue;
        }
        if (!m_context.saveImages)
            continue;
        // The counter wraps before the path is built, so saved names stay below the limit.
        WrapCounter();
        const QString path = ImagePath(sight);
        if (!zkSaveImage(m_context.scratchImage, path.toUtf8().constData()))
            Log(QStringLiteral("保存图像错误：%1").arg(path));
    }
}

void InspectionCycle::SaveRecordImages()
{
    // When TriggerType is 2, no record image is saved at all.
    if (TriggerType.load() == 2)
        return;
    CAppVarsManager* store = m_context.store;
    // With defect-only off, images are always saved. With it on, they are saved only when the
    // store's category is 1 and "good" reads "false"; any other category saves nothing.
    int save = m_context.defectImagesOnly ? 0 : 1;
    if (store && store->GetCategory() == 1 && m_context.defectImagesOnly)
        save = store->GetValueText("good", -1) == "false" ? 1 : 0;
    if (!m_context.saveImages || !save)
        return;
    // This setting is read from the profile on every call, unlike the context's settings, which
    // are taken at run start.
    const bool windowPrint = ProfileReadInt(QStringLiteral("COMMON"), QStringLiteral("copy_sight_window_for_log"), 0);
    WrapCounter();
    for (const RunSight& sight : m_sights) {
        const QString path = ImagePath(sight);
        // With window print, the image is the view's rendered window. Otherwise it is a 1×1 24-bit
        // image into which CopyCurrentFrame copies the frame.
        ImagePtr image(windowPrint ? sight.view->GetWindowPrint() : zkCreateImage(24, 1, 1));
        // A null image, a failed copy and a failed save all log the same save error for that path.
        const bool taken = image && (windowPrint || sight.view->CopyCurrentFrame(image.get()));
        if (!taken || !zkSaveImage(image.get(), path.toUtf8().constData()))
            Log(QStringLiteral("保存图像错误：%1").arg(path));
    }
}

bool InspectionCycle::CopyParametersToScript(CInterpreteZol& engine, CAppVarsManager& store, QObject* logWindow)
{
    // Stops at the first failure, so the parameters after it keep their earlier script values.
    for (int i = 0; i < store.GetCount(); ++i) {
        const __avm_field_* v = store.GetAt(i);
        if (!IsParameter(v) || SetParameter(engine, v))
            continue;
        PostLine(logWindow, -1,
                 QStringLiteral("%1[%2]变量值重设错误。")
                     .arg(QString::fromStdString(v->displayName),
                          QString::fromStdString(CAppVarsManager::GetProgramName(v))));
        return false;
    }
    return true;
}

// taskType is not used; callers pass the store's category.
bool InspectionCycle::CopyVariablesFromScript(int /*taskType*/, CAppVarsManager& store, CInterpreteZol& engine,
                                              QObject* logWindow)
{
    for (int i = 0; i < store.GetCount(); ++i) {
        __avm_field_* v = store.GetAt(i);
        if (!IsResult(v) || GetResult(engine, store, v))
            continue;
        PostLine(logWindow, -1,
                 QStringLiteral("%1[%2]变量值获取错误。")
                     .arg(QString::fromStdString(v->displayName),
                          QString::fromStdString(CAppVarsManager::GetProgramName(v))));
        return false;
    }
    return true;
}
