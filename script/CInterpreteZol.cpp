// The generated script sections of the project engine and its QString wrappers.
#include "CInterpreteZol.h"

#include "ScriptDialect.h"
#include "ZkReadingsView.h"

#include <cstdio>
#include <ostream>

namespace {

// QString::toStdString yields UTF-8 bytes. Callers use c_str() on the temporary inside the same
// full expression as the base call, so the buffer lives until that call returns.
std::string Utf8(const QString& text) { return text.toStdString(); }

// The text is written as it stands, with no format processing, so a '%' in it needs no escaping.
void Put(std::ostream& file, const char* text) { file << text; }

// Formats one int into a 128-byte line; snprintf never writes past it and cuts a longer result.
void PutInt(std::ostream& file, const char* format, int value)
{
    char line[128];
    std::snprintf(line, sizeof line, format, value);
    file << line;
}

// The same as PutInt for a string argument.
void PutName(std::ostream& file, const char* format, const char* name)
{
    char line[128];
    std::snprintf(line, sizeof line, format, name);
    file << line;
}

}  // namespace

// taskType is ignored, so every task gets the same preamble.
int CInterpreteZol::WritePreamble(std::ostream& file, int /*taskType*/, QString& error)
{
    // The script sees OK, FAIL and the data kinds BIT to TEXT (0 to 5) as plain globals.
    Put(file, "OK = 1 \n FAIL =-1 \n");
    Put(file, "BIT =0 \n BYTE=1 \n WORD=2 \n INT=3 \n FLOAT=4 \n TEXT=5 \n");
    // err maps names to 1 and to the codes -1 to -16; the trailing comma before the closing brace
    // is valid in a Lua table constructor.
    Put(file, "err={NONE=1, FAIL=-1,COMMFAIL=-2, TIMEOUT=-3,OUTOFRANGE=-4,\n"
              " NOTREADY  = -5, INEMERG=-6, PAUSED=-7, UNSUPPORT=-8, NOTRAINING=-9,\n"
              " BADSIZE=-10,MISMATCH=-11,NOSAMPLE=-12,FILEFAIL=-13,NOTOPEN=-14, \n"
              " SYSERROR=-15,CAMFAIL=-16, \n"
              "} \n");
    Put(file, "\n--Indicater Properties --\n");
    // The arrow table has values 0 to 3; its last entry has no comma.
    Put(file, "\n arrow ={  \n");
    PutInt(file, "\t  NONE = %d, \n", 0);
    PutInt(file, "\t  FIRST = %d, \n", 1);
    PutInt(file, "\t SECOND = %d, \n", 2);
    PutInt(file, "\t  BOTH = %d  \n", 3);
    Put(file, "}  \n");
    Put(file, "\n line ={  \n");
    PutInt(file, "\t   SOLID = %d, \n", 0);
    PutInt(file, "\t  HIDDEN = %d, \n", 1);
    PutInt(file, "\t   CENTER = %d, \n", 2);
    PutInt(file, "\t   INCLUSION = %d  \n", 3);
    Put(file, "}  \n");
    for (const char* chunk : {"\n shape ={  \n", "\t  RECT = 0, \n", "\t  CIRCLE = 1, \n", "\t  ROUND_RECT = 2, \n", "}  \n"})
        Put(file, chunk);
    // wait(timeout) only forwards to delay(timeout), so a script may call either name.
    for (const char* chunk : {"\n-- public functions \n ", "\n-- delay \n ", "function wait(timeout) \n ",
                              "\t  delay(timeout) \n ", "end \n "})
        Put(file, chunk);
    // raise(pfn) calls the function it is given with no arguments.
    for (const char* chunk : {"\n function raise(pfn) \n", "\t  pfn()\n", " end  \n"}) Put(file, chunk);
    // The error text is cleared and 1 returned whatever the stream's state; callers must check the
    // stream to detect a failed write.
    error.clear();
    return 1;
}

// The name and text are converted to UTF-8 and the body translated in place. The base then writes
// the function; its message is copied into error even when it succeeds, and its result is returned
// unchanged.
int CInterpreteZol::CompileEvent(std::ostream& file, const QString& name, const QString& text, QString& error)
{
    std::string body = Utf8(text);
    ScriptDialect::TranslateToLua(body);  // leaves an empty text empty
    std::string message;
    const int result = CInterpreter::CompileFunc(file, Utf8(name).c_str(), body.c_str(), message);
    error = QString::fromStdString(message);
    return result;
}

// Each of the four names gets a wrapper that passes __ZOL_HANDLE__ on. For example, "inspect"
// writes `function _zol_inspect() zol_inspect(__ZOL_HANDLE__) end`.
int CInterpreteZol::WriteZolTable(std::ostream& file, QString& error)
{
    // The wrappers are written before the table because a Lua table constructor reads _zol_inspect
    // and the others when it runs; written after it, those fields would be nil.
    for (const char* name : {"inspect", "snapshot", "alert", "refresh"}) {
        char chunk[192];
        // 192 bytes hold the wrapper for the longest of the four names.
        std::snprintf(chunk, sizeof chunk, "\nfunction _zol_%s()\n   zol_%s(__ZOL_HANDLE__)\nend \n", name, name);
        Put(file, chunk);
    }
    // Routed through PutName, this gives `zol = {`, `ack=1,` and `total=0,`.
    PutName(file, "\n%s = { \n", "zol");
    PutName(file, "   %s=1,\n", "ack");
    PutName(file, "   %s=0,\n", "total");
    for (const char* chunk : {"   inspect=_zol_inspect,\n", "   snapshot=_zol_snapshot,\n", "   alert=_zol_alert,\n",
                              "   refresh=_zol_refresh,\n"})
        Put(file, chunk);
    // The fields take on_before_inspect and on_after_inspect as they are when the table is built.
    // Those event functions must therefore be compiled into the file before this section, or the
    // fields are nil.
    Put(file, "   BeforeInspect=on_before_inspect, AfterInspect=on_after_inspect,\n");
    Put(file, "} \n");
    error.clear();
    return 1;
}

// The base's output text replaces text; the base's status is returned.
int CInterpreteZol::CallProc(const QString& name, QString& text)
{
    std::string out;
    const int result = CInterpreter::CallProc(Utf8(name).c_str(), out);
    text = QString::fromStdString(out);
    return result;
}

int CInterpreteZol::DoEvents(const QString& path, QString& error)
{
    std::string out;
    const int result = CInterpreter::DoEvents(Utf8(path).c_str(), out);
    error = QString::fromStdString(out);
    return result;
}

// Two outputs: the return value is the call's status, and result holds the value the criteria
// function produced.
int CInterpreteZol::CallCriteria(const QString& name, int& result, QString& error)
{
    std::string out;
    const int ok = CInterpreter::CallCriteria(Utf8(name).c_str(), result, out);
    error = QString::fromStdString(out);
    return ok;
}

int CInterpreteZol::CompileBank(std::ostream& file, const QString& sight, const QString& tool,
                                const ReadingRecordView* readings, QString& error)
{
    std::string out;
    const int result = CInterpreter::CompileBank(file, Utf8(sight).c_str(), Utf8(tool).c_str(), readings, out);
    error = QString::fromStdString(out);
    return result;
}

int CInterpreteZol::CompileBank(std::ostream& file, const QString& sight, const QString& tool, const ZkReadings* readings,
                                QString& error)
{
    // The static_cast makes the null go to the ReadingRecordView overload rather than back into
    // this one.
    if (!readings) return CompileBank(file, sight, tool, static_cast<const ReadingRecordView*>(nullptr), error);
    // The view wraps the readings on the stack and is destroyed when this returns, so the pointer
    // passed on is only valid during the call.
    const ZkReadingsView view(readings);
    return CompileBank(file, sight, tool, &view, error);
}

int CInterpreteZol::SetReadingBank(const QString& sight, const QString& tool, const ZkReadings* readings)
{
    // A null record passes on to the base as null.
    if (!readings) return CInterpreter::SetReadingBank(Utf8(sight).c_str(), Utf8(tool).c_str(), nullptr);
    const ZkReadingsView view(readings);
    return CInterpreter::SetReadingBank(Utf8(sight).c_str(), Utf8(tool).c_str(), &view);
}

void CInterpreteZol::RetrieveResult(QString& text) const
{
    std::string out;
    CInterpreter::RetrieveResult(out);
    text = QString::fromStdString(out);
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, bool& value)
{
    return CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, int& value)
{
    return CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

// On failure value is left untouched. On success the four channels are copied in red, green, blue,
// alpha order.
int CInterpreteZol::GetVarVal(const QString& table, const QString& key, __zk_rgba_& value)
{
    ScriptRgba color;
    if (!CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), color)) return 0;
    value = {color.red, color.green, color.blue, color.alpha};
    return 1;
}

// value is replaced only when the base succeeds, so on failure the caller's text survives.
int CInterpreteZol::GetVarVal(const QString& table, const QString& key, QString& value)
{
    std::string out;
    const int result = CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), out);
    if (result) value = QString::fromStdString(out);
    return result;
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, double& value)
{
    return CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, int index, int& value)
{
    return CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, int index, bool& value)
{
    return CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, int index, QString& value)
{
    std::string out;
    const int result = CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, out);
    if (result) value = QString::fromStdString(out);
    return result;
}

int CInterpreteZol::GetVarVal(const QString& table, const QString& key, int index, double& value)
{
    return CInterpreter::GetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, int value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, double value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, bool value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

// The bytes pass on as given, with no UTF-8 conversion here; the caller supplies the encoding.
int CInterpreteZol::SetVarVal(const QString& table, const QString& key, const char* value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, int index, int value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, int index, bool value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, int index, const char* value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}

int CInterpreteZol::SetVarVal(const QString& table, const QString& key, int index, double value)
{
    return CInterpreter::SetVarVal(Utf8(table).c_str(), Utf8(key).c_str(), index, value);
}
