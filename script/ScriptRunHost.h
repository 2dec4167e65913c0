// What the script's zol table reaches of the inspection run, behind the handle __ZOL_HANDLE__.
#pragma once

/// The run's side of zol_snapshot, zol_inspect and zol_refresh. The run registers its
/// implementation as "__ZOL_HANDLE__"; the host functions resolve it from the script's argument.
/// Thread: the thread that runs the script (the run's worker, or the GUI thread for a single
/// inspection). None may throw.
class ScriptRunHost {
public:
    virtual ~ScriptRunHost() = default;
    /// One snapshot of the inspected sights (the image counter grows; images may be saved).
    virtual void ZolSnapshot() = 0;
    /// One inspection of the inspected sights without the hooks and without the mark refresh.
    virtual void ZolInspect() = 0;
    /// The inspected sights apply their mark tables.
    virtual void ZolRefresh() = 0;
};
