// One inspection cycle over the inspected sights, and the snapshot, refresh and variable copies.
#pragma once

#include "RunSight.h"
#include "ZkImage.h"

#include <QString>

#include <vector>

class CAppVarsManager;
class CInterpreteZol;
class QObject;
struct InspectRunContext;

/// The cycle functions of the run over one run context and the run's inspected sights (the
/// active run sight, or every sight). Thread: the worker during a run; the GUI thread for a
/// single inspection. Failures are posted as log lines of level -1 to the context's main window;
/// none ends the run.
class InspectionCycle {
public:
    InspectionCycle(InspectRunContext& context, std::vector<RunSight> sights, CInterpreteZol& engine);

    /// One cycle: counter + 1, alignment reset, before hook (hooks), image, compensation,
    /// inspection of each sight, after hook (hooks), mark refresh (refresh); sets the context's
    /// cycle ok.
    void InspectSights(bool hooks, bool refresh);
    /// Counter + 1; each sight's current frame into the scratch image, saved when images are saved.
    void SnapshotSights();
    /// Each sight applies its mark tables.
    void RefreshSightMarks();
    /// The sight's position compensation on `image`; when it located the part and the sight
    /// aligns the image, the aligned image is fed to the view. False when nothing was located.
    bool Compensate(const RunSight& sight, ZkImage image);
    /// Whether the sight's compensation moves the image rather than its tools.
    static bool AlignsImage(const RunSight& sight);
    /// The sight's alignment fields (ALIGN_OX, ALIGN_OY, ALIGN_CX, ALIGN_CY, ALIGN_ANGLE in its
    /// script table) from its compensation, or 0 with `reset`; nothing for a sight without one.
    void PublishAlignment(const RunSight& sight, bool reset);
    /// The record images of the cycle (never for the timed trigger).
    void SaveRecordImages();

    /// var.<name>[index] of every parameter variable from the store; false at the first failure.
    static bool CopyParametersToScript(CInterpreteZol& engine, CAppVarsManager& store, QObject* logWindow);
    /// Every result variable from var.<name>[index] into the store; false at the first failure.
    static bool CopyVariablesFromScript(int taskType, CAppVarsManager& store, CInterpreteZol& engine,
                                        QObject* logWindow);

    /// "<folder>/<sight>_<prefix>_<counter>.<ext>" with the counter's low 32 bits, signed.
    QString ImagePath(const RunSight& sight) const;
    const std::vector<RunSight>& Sights() const { return m_sights; }

private:
    void TakeImage(const RunSight& sight, int& ok);
    void WrapCounter();
    void Log(const QString& text) const;

    InspectRunContext& m_context;
    std::vector<RunSight> m_sights;
    CInterpreteZol& m_engine;
};
