// The fixed variable table of the store: names, words, types, flags and the restore rules.
#pragma once

#include <string>
#include <vector>

struct __avm_field_;

namespace AppVarsDefaults {

constexpr int kCategoryCount = 6;

/// One member of a category's table: a scalar (count 0) or an array of `count` elements.
struct Member {
    const char* name;
    const char* word;  ///< display word; arrays append the element number
    int type;          ///< AvmType
    int count;
};

/// The members of a category in the order of its Lua table (scalars, then arrays); empty for
/// an unknown category.
std::vector<Member> Members(int category);

/// The default records of a new file, in file order (scalars first, then the arrays of a
/// category interleaved element by element), values zero, false or empty.
std::vector<__avm_field_> DefaultRecords();

/// The display name of an element: the word, then index + 1 for an array element.
std::string DisplayName(const char* word, int index);

/// Resets the value, clears the output and parameter flags and rebuilds the display name and
/// those flags from the restore rules; the display flag is kept, and a name unknown to its
/// category keeps its display name.
void Restore(__avm_field_& field);

}  // namespace AppVarsDefaults
