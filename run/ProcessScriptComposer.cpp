// The process script's sections, registration table and loading.
#include "ProcessScriptComposer.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "MessageBoxSeam.h"
#include "ResultOutput.h"
#include "ScriptHostFunctions.h"
#include "ScriptRunHost.h"

#include <QFile>

#include <functional>
#include <set>
#include <sstream>

namespace {

// Library files are looked up by bare file name in the escript folder under the program folder.
QString LibraryPath(const char* name) { return AppFolder + QStringLiteral("/escript/") + QLatin1String(name); }

// Every line of a shipped library, each followed by a blank and a line feed; a missing one adds nothing.
void AppendLibrary(std::ostream& out, const char* name)
{
    // Opened in text mode; a library that cannot be opened returns at once, so its section is
    // simply absent from the composed script and no error is raised.
    QFile file(LibraryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Both CR and LF are chopped however many trail, so "a = 1\r\n" is written as "a = 1 \n"
        // whatever the file's line endings.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        out << line.toStdString() << " \n";
    }
}

// Kinds 1 to 4 each have a library; kind 0 and every other value, such as 5 or 6, give nullptr and
// no library is appended.
const char* DeviceLibrary(int commDeviceType)
{
    switch (commDeviceType) {
    case 1: return "dio.esi";
    case 2: return "plc.esi";
    case 3: return "trv.esi";
    case 4: return "custscomm.esi";
    default: return nullptr;
    }
}

// `what` names the step in the failure log line; `apply` returns false when the engine refused the
// registration.
struct RegistrationStep {
    const char* what;
    std::function<bool(CInterpreteZol&, ScriptRunHost*, const std::vector<CSightView*>&)> apply;
};

// The registration order of the process script's host functions and handles.
const std::vector<RegistrationStep>& RegistrationTable()
{
    // Built once on first use; the order is kept as listed: extenders, the run host handle, the
    // zol functions, then one handle per sight.
    static const std::vector<RegistrationStep> steps = {
        {"delay, trace", [](CInterpreteZol& e, ScriptRunHost*, const auto&) { return RegisterScriptExtenders(e); }},
        {"__ZOL_HANDLE__",
         [](CInterpreteZol& e, ScriptRunHost* host, const auto&) {
             // The host pointer is registered as given, so the run host must stay alive while the
             // engine can call through the handle.
             return e.RegHandle<ScriptRunHost>("__ZOL_HANDLE__", host) != 0;
         }},
        {"zol functions", [](CInterpreteZol& e, ScriptRunHost*, const auto&) { return RegisterZolFunctions(e); }},
        {"sight handles",
         [](CInterpreteZol& e, ScriptRunHost*, const std::vector<CSightView*>& sights) {
             for (CSightView* view : sights) {
                 // The handle name is derived from the sight's name; CheckSightNames has already
                 // rejected two sights that derive the same one.
                 const QByteArray name = CSightView::ScriptHandleName(view->GetName()).toUtf8();
                 // The first refused sight ends the step; handles registered before it stay
                 // registered.
                 if (!e.RegHandle<CSightView>(name.constData(), view))
                     return false;
             }
             return true;
         }},
    };
    return steps;
}

}  // namespace

QString ProcessScriptComposer::ScriptPath() { return AppFolder + QStringLiteral("/tmp/zolprocscri.tmp"); }

bool ProcessScriptComposer::CheckSightNames(const std::vector<CSightView*>& sights, QString& error)
{
    // `globals` collects every sight's script names across all sights, `handles` every sight's
    // handle name, so a clash between any two sights is found.
    std::set<std::string> globals, handles;
    for (CSightView* view : sights) {
        std::vector<std::string> names;
        // A sight's own check sets `error` itself, and it is returned unchanged.
        if (!view->CheckScriptNames(error, &names))
            return false;
        for (const std::string& name : names)
            if (!globals.insert(name).second) {
                error = QStringLiteral("视场脚本名称重复: %1").arg(QString::fromStdString(name));
                return false;
            }
        // Two sights whose handle names coincide are reported with the second sight's name.
        if (!handles.insert(CSightView::ScriptHandleName(view->GetName()).toStdString()).second) {
            error = QStringLiteral("视场名称只有大小写不同: %1").arg(view->GetName());
            return false;
        }
    }
    return true;
}

bool ProcessScriptComposer::WriteSections(QByteArray& text, CAppVarsManager& store,
                                          const std::vector<CSightView*>& sights, int commDeviceType, QString& error)
{
    std::ostringstream out;
    // The stream receives the sections in script order; a failed variable table sets no `error`,
    // so the caller logs its generic write failure.
    if (!m_engine.WritePreamble(out, InspectTaskType.load(), error) || !store.WriteLuaTable(out))
        return false;
    AppendLibrary(out, "math.esi");
    for (CSightView* view : sights)
        if (!view->ExportScript(out, m_engine, error))
            return false;
    AppendLibrary(out, "alertcenter.esi");
    // Kind 0 skips the lookup; an unknown kind yields nullptr and adds nothing.
    if (const char* library = commDeviceType != 0 ? DeviceLibrary(commDeviceType) : nullptr)
        AppendLibrary(out, library);
    // The device's override replaces only on_startup; the other two hooks always come from the
    // project's scripts.
    const QString* startup = m_device && m_device->StartupScriptOverride() ? m_device->StartupScriptOverride() : &StartupScript;
    const std::pair<const char*, const QString*> hooks[] = {{"on_startup", startup},
                                                            {"on_before_inspect", &BeforeInspectScript},
                                                            {"on_after_inspect", &AfterInspectScript}};
    for (const auto& [name, body] : hooks)
        if (!m_engine.CompileEvent(out, QString::fromLatin1(name), *body, error))
            return false;
    // `!out` catches a failed stream after all sections were written.
    if (!m_engine.WriteZolTable(out, error) || !out)
        return false;
    // `text` is assigned only on success; on any failure the caller's buffer is left as it was.
    text = QByteArray::fromStdString(out.str());
    return true;
}

bool ProcessScriptComposer::Register(const std::vector<CSightView*>& sights)
{
    // Steps run in table order and the first failing one is logged by its `what`, ending
    // registration.
    for (const RegistrationStep& step : RegistrationTable())
        if (!step.apply(m_engine, m_runHost, sights)) {
            PostLog(-1, QStringLiteral("脚本注册失败: %1").arg(QLatin1String(step.what)));
            return false;
        }
    if (m_device && !m_device->RegisterScriptDevice(m_engine)) {  // last: by the device kind
        PostLog(-1, QStringLiteral("脚本注册失败: __DEVICE_HANDLE_"));
        return false;
    }
    // The stop hook is installed only after every registration, the device's included, succeeded.
    InstallScriptStopHook(m_engine);
    return true;
}

bool ProcessScriptComposer::BuildProcessScript(CAppVarsManager& store, const std::vector<CSightView*>& sights,
                                               int commDeviceType)
{
    Q_ASSERT(store.IsOpen());
    const QString path = ScriptPath();
    QFile file(path);
    // Truncate empties a file left over from an earlier build before anything is written.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        ShowMessage(QStringLiteral("文件操作错误，系统无法正常运行"));
        return false;
    }
    QString error;
    QByteArray text;
    // Short-circuit order: the name check runs before any section is written; a short write or
    // failed flush also fails, and an empty `error` gets the generic message.
    if (!CheckSightNames(sights, error) || !WriteSections(text, store, sights, commDeviceType, error) ||
        file.write(text) != text.size() || !file.flush()) {
        PostLog(-1, error.isEmpty() ? QStringLiteral("脚本文件写入失败") : error);
        return false;
    }
    file.close();
    // The engine is opened only after the complete file is written and closed.
    if (!m_engine.Open()) {
        ShowMessage(QStringLiteral("脚本执行器发生严重问题，系统无法正常运行"));
        return false;
    }
    // LoadScript is not attempted when registration fails; both failures take the same unwinding
    // path.
    const bool loaded = Register(sights) && m_engine.LoadScript(path.toUtf8().constData());
    if (!loaded) {
        QString message;
        // The engine's last result text, when it has one, is logged before the message box.
        m_engine.RetrieveResult(message);
        if (!message.isEmpty())
            PostLog(-1, message);
        ShowMessage(QStringLiteral("装载脚本失败"));
        // On failure the engine is closed again; on success it stays open for the run, and the
        // caller closes it.
        m_engine.Close();
    }
    // Once the engine was opened, the temporary file is deleted whether loading succeeded or not.
    QFile::remove(path);
    return loaded;
}
