// Fuzz target: any bytes as appvars.zoldb must open or fail cleanly, within the file's bounds.
#include "CAppVarsManager.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath()
{
    return "fuzz-appvars-" + std::to_string(::getpid()) + ".zoldb";  // in the runner's scratch folder
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = ScratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The last byte picks the category, so the same records load under every filter.
    const int category = size > 0 ? static_cast<int>(data[size - 1] % 8) - 1 : -1;
    CAppVarsManager store;
    if (store.Open(path, category)) {
        std::ostringstream lua;
        store.WriteLuaTable(lua);
        for (int i = 0; i < store.GetCount(); ++i) {
            __avm_field_* v = store.GetAt(i);
            (void)store.GetValueText(v->name, v->index);
            (void)CAppVarsManager::GetAsReal(v);
            CAppVarsManager::RestoreDefault(v);
        }
        store.PostFlaggedValues([](int, const std::string&) {});
        store.Save();
        store.Close();
        CAppVarsManager again;  // what Save wrote must load again
        if (!again.Open(path, category)) __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
