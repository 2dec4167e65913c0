// Typed access, formatting, restore, the Lua table and the flagged-values log of the store.
#include "CAppVarsManager.h"

#include "AppVarsDefaults.h"
#include "NumberText.h"
#include "TextCodec.h"

#include <ostream>

namespace {

constexpr std::size_t kMaxTextBytes = 511;  // the file's text trailer holds 512 with its NUL

// The Lua literal each declared member starts with: false for booleans, an empty string literal
// for texts, and 0 for integers, reals and any other type.
const char* LuaInitial(int type)
{
    switch (type) {
    case AVM_BOOLEAN: return "false";
    case AVM_TEXT: return "\"\"";
    default: return "0";
    }
}

void WriteLuaScalarDecl(std::ostream& file, const char* name, int type)
{
    file << "\t " << name << " = " << LuaInitial(type) << ", \n";
}

// An array member becomes a nested table of `count` copies of the literal, each followed by a
// comma, so three integers write "0,0,0," on one line; Lua accepts the trailing comma.
void WriteLuaArrayDecl(std::ostream& file, const char* name, int count, int type)
{
    file << "\t " << name << " = { \n\t\t ";
    for (int i = 0; i < count; ++i) file << LuaInitial(type) << ',';
    file << "\n\t }, \n";
}

}  // namespace

CAppVarsManager::CAppVarsManager() = default;

// Destruction closes the file and releases its flock, and unsaved changes are dropped because
// Close never saves.
CAppVarsManager::~CAppVarsManager() { Close(); }

__avm_field_* CAppVarsManager::GetAt(int i) const
{
    // The returned pointer stays owned by the store and is valid until a successful Load or
    // Reload, or Close, replaces m_fields.
    return i >= 0 && i < GetCount() ? m_fields[static_cast<std::size_t>(i)].get() : nullptr;
}

std::string CAppVarsManager::GetProgramName(const __avm_field_* variable)
{
    if (!variable) return {};
    if (variable->index < 0) return variable->name;
    // Indexes are zero-based in memory but shown one-based, so index 0 of "limit" becomes
    // "limit[1]"; widening to long long keeps index + 1 from overflowing int.
    return variable->name + "[" + std::to_string(static_cast<long long>(variable->index) + 1) + "]";
}

__avm_field_* CAppVarsManager::FindField(int category, const std::string& name, int index) const
{
    // All three keys must match, so a scalar (index -1) and element 0 of the same name are
    // distinct; Save calls this once per record, which makes a save quadratic in the record count.
    for (const auto& f : m_fields)
        if (f->category == category && f->index == index && f->name == name) return f.get();
    return nullptr;
}

__avm_field_* CAppVarsManager::FindByProgramName(const std::string& name, int index) const
{
    if (!IsOpen()) return nullptr;
    // The wanted string is built exactly as GetProgramName builds it; with category -1 loaded, the
    // first match in file order wins when categories share a name.
    const std::string wanted = index < 0 ? name : name + "[" + std::to_string(static_cast<long long>(index) + 1) + "]";
    for (const auto& f : m_fields)
        if (GetProgramName(f.get()) == wanted) return f.get();
    return nullptr;
}

std::string CAppVarsManager::GetDisplayName(const std::string& name, int index) const
{
    const __avm_field_* f = FindByProgramName(name, index);
    return f ? f->displayName : std::string();
}

std::string CAppVarsManager::GetValueText(const std::string& name, int index) const
{
    return FormatValue(FindByProgramName(name, index));
}

bool CAppVarsManager::SetBool(__avm_field_* variable, bool value)
{
    // A type mismatch returns false and leaves the value unchanged; nothing is converted.
    if (!IsOpen() || !variable || variable->type != AVM_BOOLEAN) return false;
    variable->intValue = value ? 1 : 0;
    return true;
}

bool CAppVarsManager::SetInt(__avm_field_* variable, int value)
{
    if (!IsOpen() || !variable || variable->type != AVM_INTEGER) return false;
    variable->intValue = value;
    return true;
}

bool CAppVarsManager::SetReal(__avm_field_* variable, double value)
{
    if (!IsOpen() || !variable || variable->type != AVM_REAL) return false;
    variable->realValue = value;
    return true;
}

void CAppVarsManager::SetFromText(__avm_field_* variable, const std::string& text)
{
    if (!IsOpen() || !variable) return;
    switch (variable->type) {
    case AVM_INTEGER: variable->intValue = NumberText::ParseInt(text); break;
    // Only the exact lowercase "true" gives 1; "True", "1" or "yes" all store 0.
    case AVM_BOOLEAN: variable->intValue = text == "true" ? 1 : 0; break;
    case AVM_REAL: variable->realValue = NumberText::ParseDouble(text); break;
    case AVM_TEXT: {
        // The limit counts GBK bytes because that is what the record's text field holds: 300
        // Chinese characters take 600 GBK bytes, so they exceed 511 and the value becomes empty
        // rather than cut.
        const std::size_t bytes = TextCodec::Utf8ToGbk(text).size();
        variable->text = bytes >= 1 && bytes <= kMaxTextBytes ? text : std::string();
        break;
    }
    default: break;
    }
}

int CAppVarsManager::GetBool(const __avm_field_* variable)
{
    // A type mismatch gives 0 even when a value is stored, so GetBool on an integer variable
    // holding 5 returns 0; GetAsReal reads any type.
    return variable && variable->type == AVM_BOOLEAN ? variable->intValue : 0;
}

int CAppVarsManager::GetInt(const __avm_field_* variable)
{
    return variable && variable->type == AVM_INTEGER ? variable->intValue : 0;
}

double CAppVarsManager::GetReal(const __avm_field_* variable)
{
    return variable && variable->type == AVM_REAL ? variable->realValue : 0.0;
}

std::string CAppVarsManager::GetText(const __avm_field_* variable)
{
    return variable && variable->type == AVM_TEXT ? variable->text : std::string();
}

double CAppVarsManager::GetAsReal(const __avm_field_* variable)
{
    if (!variable) return 0.0;
    switch (variable->type) {
    case AVM_INTEGER: return variable->intValue;
    // Any nonzero stored intValue counts as true, not only 1.
    case AVM_BOOLEAN: return variable->intValue ? 1.0 : 0.0;
    case AVM_REAL: return variable->realValue;
    case AVM_TEXT: return NumberText::ParseDouble(variable->text);
    default: return 0.0;
    }
}

std::string CAppVarsManager::FormatValue(const __avm_field_* variable)
{
    if (!variable) return {};
    switch (variable->type) {
    case AVM_INTEGER: return std::to_string(variable->intValue);
    case AVM_BOOLEAN: return variable->intValue ? "true" : "false";
    // Six decimals: 2.5 formats as "2.500000".
    case AVM_REAL: return NumberText::FormatDouble("%f", variable->realValue);
    case AVM_TEXT: return variable->text;
    default: return {};
    }
}

void CAppVarsManager::RestoreDefault(__avm_field_* variable)
{
    if (variable) AppVarsDefaults::Restore(*variable);
}

bool CAppVarsManager::ResetAllToDefaults()
{
    // Only loaded variables are restored, so with one category open, the other categories' records
    // keep their values.
    if (!IsOpen()) return false;
    for (const auto& f : m_fields) RestoreDefault(f.get());
    return Save();
}

bool CAppVarsManager::WriteLuaTable(std::ostream& file) const
{
    if (!IsOpen()) return false;
    file << "\nvar = { \n";
    // Declarations come from the defaults table for m_category, not from the loaded values; a
    // member with count 0 is a scalar.
    for (const AppVarsDefaults::Member& m : AppVarsDefaults::Members(m_category)) {
        if (m.count == 0) WriteLuaScalarDecl(file, m.name, m.type);
        else WriteLuaArrayDecl(file, m.name, m.count, m.type);
    }
    file << "} \n";
    // The stream state after the last write is the result, so any failed write returns false.
    return static_cast<bool>(file);
}

void CAppVarsManager::PostFlaggedValues(const LogSink& post) const
{
    if (!post) return;
    for (const auto& f : m_fields) {
        if (!f->displayFlag && !f->outputFlag) continue;
        const std::string label = f->displayName + "(" + GetProgramName(f.get()) + ")";
        // Texts are quoted so empty or space-padded values show; a line reads like "
        // Limit(limit[1]): 3".
        const std::string value = f->type == AVM_TEXT ? "\"" + f->text + "\"" : FormatValue(f.get());
        post(0, "  " + label + ": " + value);
    }
}
