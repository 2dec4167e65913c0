// Fuzz target: query statements on small images. Every statement ends (a short budget), leaves the
// image as it was, creates no file, and reports either a result or an error, never both.
#include "CCvql.h"
#include "ZkImage.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kTypes[] = {RIT_BIN, RIT_GRAY, RIT_RGB, RIT_RGBA};

std::size_t EntriesHere()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++count;
    return count;
}

}  // namespace

// Input: a type selector, width and height (1-16) and a pixel seed, then the statement.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CCvql query;
    static const bool loaded = [] {
        query.SetBudget(std::chrono::milliseconds(200));
        return query.Load(QUEL_SOURCE_DIR "/res/zol/escript/scri4m.esi") != 0;
    }();
    static const std::size_t entriesBefore = EntriesHere();
    if (!loaded) __builtin_trap();
    if (size < 4) return 0;

    const int type = kTypes[data[0] % 4];
    const int width = data[1] % 16 + 1;
    const int height = data[2] % 16 + 1;
    ZkImage image = zkCreateImage(type, width, height);
    std::uint8_t* pixels = zkiGetData(image);
    for (std::size_t i = 0; i < zkiGetSize(image); ++i)
        pixels[i] = static_cast<std::uint8_t>(type == RIT_BIN ? (i + data[3]) % 2 : i * 37 + data[3]);
    const std::vector<std::uint8_t> before(pixels, pixels + zkiGetSize(image));

    const std::string statement(reinterpret_cast<const char*>(data + 4), size - 4);
    const int status = query.Excute(statement.c_str(), image, nullptr);
    if (status == 0 && !query.GetErrorText().empty()) __builtin_trap();
    if (status != 0 && (query.GetErrorText().empty() || !query.GetResult().empty())) __builtin_trap();
    if (std::memcmp(before.data(), zkiGetData(image), before.size()) != 0) __builtin_trap();
    zkDestroyImage(image);
    if (EntriesHere() != entriesBefore) __builtin_trap();  // a statement reached the file system
    return 0;
}
