// The default variable table of a new appvars.zoldb and the rules that restore a variable.
#include "AppVarsDefaults.h"

#include "AvmField.h"

#include <cstring>

namespace AppVarsDefaults {
namespace {

// The output, parameter and display flags that the new-file and restore rules give one record.
struct Flags {
    bool output = false;
    bool parameter = false;
    bool display = false;
};

// f.name is a std::string, so this compares contents, not pointers.
bool Is(const __avm_field_& f, const char* name) { return f.name == name; }

bool IsAny(const __avm_field_& f, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (f.name == name) return true;
    return false;
}

// Flags of a record in a new file.
Flags NewFileFlags(const __avm_field_& f)
{
    // Scalars have index -1, so first holds only for element 0 of an array.
    const bool first = f.index == 0;
    switch (f.category) {
    case 0: return {first, false, first};
    // In category 1 only "good" is output and displayed; ng and every n and t element get no
    // flags.
    case 1: return Is(f, "good") ? Flags{true, false, true} : Flags{};
    case 2:
        if (Is(f, "c")) return {first, false, first};
        if (Is(f, "w")) return {false, first, first};
        return {false, false, first};  // df
    case 3:
        // All six m elements are output, but only elements 0..3 are displayed.
        if (Is(f, "m")) return {true, false, f.index < 4};
        // Standard value and limits: elements 0..3 are parameters, and none is displayed.
        if (IsAny(f, {"w", "jj", "uj"})) return {false, f.index < 4, false};
        return {};
    case 4: return {first, false, first};
    case 5:
        if (Is(f, "result")) return {true, false, true};
        if (IsAny(f, {"x", "y", "ag"})) return {first, false, first};
        return {false, false, first};  // ox, oy
    default: return {};
    }
}

// Output and parameter flags after a restore. They differ from a new file's on purpose: c[0],
// w[0] and df[0] of category 2 get the output flag, m[4] and m[5] of category 3 do not.
Flags RestoredFlags(const __avm_field_& f)
{
    const bool first = f.index == 0;
    switch (f.category) {
    // The display flag is always false here; Restore takes only the output and parameter flags, so
    // the stored display flag survives.
    case 0: return {first, false, false};
    case 1: return {Is(f, "good"), false, false};
    // Only w[0] becomes a parameter; element 0 of c, w and df is output.
    case 2: return {first, Is(f, "w") && first, false};
    case 3:
        if (Is(f, "m")) return {f.index < 4, false, false};
        if (IsAny(f, {"w", "jj", "uj"})) return {false, f.index < 4, false};
        return {};
    case 4: return {first, false, false};
    case 5:
        if (Is(f, "result")) return {true, false, false};
        if (IsAny(f, {"x", "y", "ag"})) return {first, false, false};
        return {};
    default: return {};
    }
}

}  // namespace

std::vector<Member> Members(int category)
{
    switch (category) {
    case 0: return {{"n", "数值", AVM_REAL, 32}};
    case 1:
        return {{"good", "合格", AVM_BOOLEAN, 0}, {"ng", "次品", AVM_BOOLEAN, 0},
                {"n", "数值", AVM_REAL, 15}, {"t", "文本", AVM_TEXT, 15}};
    case 2:
        return {{"c", "计数值", AVM_INTEGER, 10}, {"w", "标准值", AVM_INTEGER, 10}, {"df", "差值", AVM_INTEGER, 10}};
    case 3:
        return {{"w", "标准值", AVM_REAL, 6}, {"m", "测量值", AVM_REAL, 6}, {"df", "差值", AVM_REAL, 6},
                {"jj", "下限", AVM_REAL, 6}, {"uj", "上限", AVM_REAL, 6}};
    case 4:
        return {{"sn", "编号", AVM_INTEGER, 8}, {"dt", "说明", AVM_TEXT, 8},
                {"x", "水平位置", AVM_REAL, 8}, {"y", "垂直位置", AVM_REAL, 8}};
    case 5:
        return {{"result", "结果", AVM_BOOLEAN, 0}, {"x", "水平位置", AVM_REAL, 6}, {"y", "垂直位置", AVM_REAL, 6},
                {"ag", "角度", AVM_REAL, 6}, {"ox", "水平偏移", AVM_REAL, 6}, {"oy", "垂直偏移", AVM_REAL, 6}};
    default: return {};
    }
}

std::string DisplayName(const char* word, int index)
{
    // Example: DisplayName("n", 4) gives "n5", and an index of -1 gives the word alone.
    return index < 0 ? std::string(word) : std::string(word) + std::to_string(index + 1);
}

std::vector<__avm_field_> DefaultRecords()
{
    std::vector<__avm_field_> records;
    auto add = [&records](int category, const Member& m, int index) {
        __avm_field_ f;
        f.category = category;
        f.name = m.name;
        f.index = index;
        f.displayName = DisplayName(m.word, index);
        f.type = m.type;
        const Flags flags = NewFileFlags(f);
        f.outputFlag = flags.output;
        f.parameterFlag = flags.parameter;
        f.displayFlag = flags.display;
        records.push_back(f);
    };
    for (int category = 0; category < kCategoryCount; ++category) {
        const std::vector<Member> members = Members(category);
        // elements ends as the largest array count of the category, for example 15 in category 1.
        int elements = 0;
        for (const Member& m : members) {
            // Scalars go first with index -1, before any array element.
            if (m.count == 0) add(category, m, -1);
            elements = m.count > elements ? m.count : elements;
        }
        // Arrays are interleaved: category 2 yields c1, w1, df1, c2, w2, df2 and so on, and a
        // shorter array drops out once its count is reached.
        for (int i = 0; i < elements; ++i)
            for (const Member& m : members)
                if (m.count > i) add(category, m, i);
    }
    return records;
}

void Restore(__avm_field_& field)
{
    // Values and flags are cleared before the lookup, so a name unknown to its category ends with
    // both flags cleared and its old display name.
    field.outputFlag = 0;
    field.parameterFlag = 0;
    field.intValue = 0;
    field.realValue = 0.0;
    field.text.clear();
    for (const Member& m : Members(field.category)) {
        if (field.name != m.name) continue;
        // A scalar member gets the bare word even when the record's index field says otherwise.
        field.displayName = DisplayName(m.word, m.count == 0 ? -1 : field.index);
        const Flags flags = RestoredFlags(field);
        field.outputFlag = flags.output;
        field.parameterFlag = flags.parameter;
        return;
    }
}

}  // namespace AppVarsDefaults
