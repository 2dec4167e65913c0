// The "修改" rules of the inspection-variable page.
#include "VariableEdit.h"

#include "AvmField.h"
#include "CAppVarsManager.h"
#include "NumberText.h"
#include "TextCodec.h"

#include <cmath>
#include <cstdio>

namespace {

// The display name's limit is counted in GBK bytes, not UTF-8 bytes: a name of 20 Chinese
// characters (40 GBK bytes) keeps its first 15, because the 16th would need bytes 31 and 32.
constexpr std::size_t kMaxNameBytes = 31;
// The same GBK-byte limit for a text variable's value.
constexpr std::size_t kMaxTextBytes = 511;

// Only spaces, tabs, CR and LF are blanks, so an all-blank name trims to empty and is refused like
// an empty one.
std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // The length runs from the first through the last non-blank: "  ab " has first 2 and last 3,
    // giving length 2 and "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The longest prefix of at most `maxBytes` GBK bytes, ending on a whole character.
std::string CutToGbkBytes(const std::string& utf8, std::size_t maxBytes)
{
    // A text that already fits is returned as the original UTF-8, with no round trip through GBK;
    // only a longer one is cut in GBK and converted back.
    const std::string gbk = TextCodec::Utf8ToGbk(utf8);
    if (gbk.size() <= maxBytes)
        return utf8;
    return TextCodec::GbkToUtf8(gbk.substr(0, TextCodec::GbkPrefixLength(gbk, maxBytes)));
}

}  // namespace

bool ApplyVariableEdit(CAppVarsManager& store, __avm_field_& variable, VariableEdit edit)
{
    const std::string value = Trimmed(edit.initialValue);
    const std::string name = Trimmed(edit.displayName);
    // Both refusals come before any change, so a refused edit leaves the name, value and flags
    // untouched.
    if (name.empty() || !store.IsOpen())
        return false;
    // Only a real variable parses its value here; the other types get 0.0, which is finite and so
    // always passes the check below.
    const double real = variable.type == AVM_REAL ? NumberText::ParseDouble(value) : 0.0;
    if (!std::isfinite(real))
        return false;  // "nan", "inf", "1e400": refused like an empty name, nothing changes
    // The name is written only after every refusal has been passed.
    variable.displayName = CutToGbkBytes(name, kMaxNameBytes);
    switch (variable.type) {
    case AVM_INTEGER: store.SetInt(&variable, NumberText::ParseInt(value)); break;
    // "2" gives true, while "0" and "-1" give false.
    case AVM_BOOLEAN: store.SetBool(&variable, NumberText::ParseInt(value) > 0); break;
    case AVM_REAL: store.SetReal(&variable, real); break;
    case AVM_TEXT: store.SetFromText(&variable, CutToGbkBytes(value, kMaxTextBytes)); break;
    // For any other type the name and flags still change but the value does not.
    default: break;
    }
    variable.parameterFlag = edit.parameter ? 1 : 0;
    variable.outputFlag = edit.output ? 1 : 0;
    return true;
}

// Real values use printf's "%f", six decimals: 2.5 shows as 2.500000.
std::string VariableValueText(const __avm_field_& variable)
{
    switch (variable.type) {
    case AVM_INTEGER: return std::to_string(CAppVarsManager::GetInt(&variable));
    case AVM_BOOLEAN: return std::to_string(CAppVarsManager::GetBool(&variable));
    case AVM_REAL: return NumberText::FormatDouble("%f", CAppVarsManager::GetReal(&variable));
    case AVM_TEXT: return CAppVarsManager::GetText(&variable);
    default: return std::string();
    }
}
