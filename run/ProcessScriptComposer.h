// Composes the process script from its sections, opens the engine, registers and loads it.
#pragma once

#include <QString>

#include <vector>

class CAppVarsManager;
class CInterpreteZol;
class CSightView;
class ResultOutput;
class ScriptRunHost;

/// Writes tmp/zolprocscri.tmp in the program folder (preamble, var table, math.esi, every
/// sight's block, alertcenter.esi, the device library, the three hooks, the zol table), opens
/// `engine`, registers the host functions and handles in their order, loads the file and deletes
/// it. Thread: GUI, while no worker runs.
class ProcessScriptComposer {
public:
    /// `device` (borrowed, may be null) registers its handle and host functions last and may
    /// replace the on_startup hook for this run.
    ProcessScriptComposer(CInterpreteZol& engine, ScriptRunHost* runHost, ResultOutput* device = nullptr)
        : m_engine(engine), m_runHost(runHost), m_device(device)
    {
    }

    /// 1 when the script is loaded; 0 otherwise (after its own box or log line). The store must be
    /// open. `sights` are every sight of the application in array order.
    bool BuildProcessScript(CAppVarsManager& store, const std::vector<CSightView*>& sights, int commDeviceType);

    /// Whether the sights' generated names can stand together (the checks of each sight, and no
    /// global or handle name of two sights the same); false with the reason in `error`.
    static bool CheckSightNames(const std::vector<CSightView*>& sights, QString& error);
    /// The script file's path.
    static QString ScriptPath();

private:
    bool WriteSections(QByteArray& text, CAppVarsManager& store, const std::vector<CSightView*>& sights,
                       int commDeviceType, QString& error);
    bool Register(const std::vector<CSightView*>& sights);

    CInterpreteZol& m_engine;
    ScriptRunHost* m_runHost;
    ResultOutput* m_device;
};
