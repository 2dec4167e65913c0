// The application-variables store over appvars.zoldb: typed access, defaults, save, Lua table.
#pragma once

#include "AvmField.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Works on the variables of one category (inspection task type 0..5, or -1 for all) of one
/// file, held open and locked (flock) while open: a second store, in this process or another,
/// cannot open the file. Texts are UTF-8. No lock: one thread at a time (the run's worker while
/// a cycle is in flight, the GUI thread otherwise).
class CAppVarsManager {
public:
    /// Receives one log line (level, text) from PostFlaggedValues.
    using LogSink = std::function<void(int level, const std::string& text)>;

    CAppVarsManager();
    ~CAppVarsManager();
    CAppVarsManager(const CAppVarsManager&) = delete;
    CAppVarsManager& operator=(const CAppVarsManager&) = delete;

    /// Opens (creating it with the default table when missing) and loads `category`. False when
    /// the file cannot be opened, created, locked or read; the store then stays closed. A new
    /// file appears complete or not at all.
    bool Open(const std::string& path, int category);
    /// Frees the loaded variables and closes the file without saving.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int GetCategory() const { return m_category; }
    /// Loads `category` again from the open file.
    bool Reload(int category);
    /// Writes the loaded variables back into their records; records without a loaded variable and
    /// records whose bytes would not change are left alone. False when closed or on I/O failure.
    bool Save();
    /// RestoreDefault on every loaded variable, then Save.
    bool ResetAllToDefaults();

    int GetCount() const { return static_cast<int>(m_fields.size()); }
    /// The i-th loaded variable (file order), or nullptr.
    __avm_field_* GetAt(int i) const;
    /// The name, or "name[index + 1]" for an array element.
    static std::string GetProgramName(const __avm_field_* variable);
    __avm_field_* FindField(int category, const std::string& name, int index) const;
    /// The variable whose program name is `name` (index < 0) or "name[index + 1]"; nullptr when
    /// none or closed.
    __avm_field_* FindByProgramName(const std::string& name, int index) const;
    std::string GetDisplayName(const std::string& name, int index) const;
    std::string GetValueText(const std::string& name, int index) const;

    /// Only while open and only for a variable of that type; false otherwise.
    bool SetBool(__avm_field_* variable, bool value);
    bool SetInt(__avm_field_* variable, int value);
    bool SetReal(__avm_field_* variable, double value);
    /// Only while open: atoi / "true" exactly / atof; a text of 1..511 GBK bytes is copied,
    /// any other leaves the value empty.
    void SetFromText(__avm_field_* variable, const std::string& text);

    /// The value when the variable has that type, else 0, 0, 0.0 or "".
    static int GetBool(const __avm_field_* variable);
    static int GetInt(const __avm_field_* variable);
    static double GetReal(const __avm_field_* variable);
    static std::string GetText(const __avm_field_* variable);
    /// Any type as a number (text through atof); 0 for null.
    static double GetAsReal(const __avm_field_* variable);
    /// "%d", "true"/"false", "%f" (C locale), the text; "" for null.
    static std::string FormatValue(const __avm_field_* variable);
    /// Rebuilds the variable's defaults in memory (see AppVarsDefaults::Restore).
    static void RestoreDefault(__avm_field_* variable);

    /// Writes the script table `var` of the open category (all values zero, false or empty).
    bool WriteLuaTable(std::ostream& file) const;
    /// One level-0 line "  display(program): value" per variable with the display or output flag.
    void PostFlaggedValues(const LogSink& post) const;

private:
    bool Load(int fd, int category);
    static std::optional<int> ReadHeader(int fd);
    static int CreateDefaultFile(const std::string& path);

    std::vector<std::unique_ptr<__avm_field_>> m_fields;
    int m_category = -1;
    int m_fd = -1;  // owned; closed by Close
};
