// The project script engine: preamble, event functions and zol table over the interpreter base.
#pragma once

#include "CInterpreter.h"
#include "ZkTypes.h"

#include <QString>

#include <iosfwd>

class ZkReadings;

/// Adds the generated script sections to CInterpreter, with QString wrappers of the base calls
/// (each passes its arguments on unchanged, copies the base's text into the QString and returns
/// the base's result). Script files are written as UTF-8 with LF line ends.
/// Thread: the thread that runs the script (the run's worker, or the GUI thread between cycles).
class CInterpreteZol : public CInterpreter {
public:
    CInterpreteZol() = default;
    ~CInterpreteZol() override = default;

    /// Writes the fixed preamble (constants, err, arrow, line, shape, wait, raise); the same for
    /// every task type. Returns 1; a write failure shows in the stream's state.
    int WritePreamble(std::ostream& file, int taskType, QString& error);
    /// Translates a non-empty dialect text to Lua and appends it as the global function `name`
    /// (an empty text gives an empty function). 0 and the compiler's message on a syntax error.
    int CompileEvent(std::ostream& file, const QString& name, const QString& text, QString& error);
    /// Writes the zol wrappers and the zol table (ack=1, total=0, inspect, snapshot, alert,
    /// refresh, BeforeInspect, AfterInspect). Returns 1.
    int WriteZolTable(std::ostream& file, QString& error);

    int CallProc(const QString& name, QString& text);
    int DoEvents(const QString& path, QString& error);
    int CallCriteria(const QString& name, int& result, QString& error);
    int CompileBank(std::ostream& file, const QString& sight, const QString& tool, const ReadingRecordView* readings,
                    QString& error);
    /// CompileBank and SetReadingBank on a canvas element's reading record (GetResult()).
    int CompileBank(std::ostream& file, const QString& sight, const QString& tool, const ZkReadings* readings,
                    QString& error);
    int SetReadingBank(const QString& sight, const QString& tool, const ZkReadings* readings);
    using CInterpreter::SetReadingBank;
    void RetrieveResult(QString& text) const;

    int GetVarVal(const QString& table, const QString& key, bool& value);
    int GetVarVal(const QString& table, const QString& key, int& value);
    int GetVarVal(const QString& table, const QString& key, __zk_rgba_& value);
    int GetVarVal(const QString& table, const QString& key, QString& value);
    int GetVarVal(const QString& table, const QString& key, double& value);
    /// The store's 0-based index i addresses table.key[i + 1]; -1 addresses table.key.
    int GetVarVal(const QString& table, const QString& key, int index, int& value);
    int GetVarVal(const QString& table, const QString& key, int index, bool& value);
    int GetVarVal(const QString& table, const QString& key, int index, QString& value);
    int GetVarVal(const QString& table, const QString& key, int index, double& value);

    int SetVarVal(const QString& table, const QString& key, int value);
    int SetVarVal(const QString& table, const QString& key, double value);
    int SetVarVal(const QString& table, const QString& key, bool value);
    int SetVarVal(const QString& table, const QString& key, const char* value);
    int SetVarVal(const QString& table, const QString& key, int index, int value);
    int SetVarVal(const QString& table, const QString& key, int index, bool value);
    int SetVarVal(const QString& table, const QString& key, int index, const char* value);
    int SetVarVal(const QString& table, const QString& key, int index, double value);
};
