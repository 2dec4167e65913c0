// Lists the typed items of a tagged file, one text per item, to pin a file format in tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

/// A whole file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// "header QMTAGS 1", then per item: "O 609", "E 609", "I 2", "D 1.5", "S zol", "B 16",
/// "M 24 32x24"; "bad" and a stop at anything it cannot read.
inline std::vector<std::string> DecodeTaggedItems(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::string> items;
    if (bytes.size() < 8)
        return {"bad"};
    items.push_back("header " + std::string(bytes.begin(), bytes.begin() + 6) + " " +
                    std::to_string(bytes[6] | bytes[7] << 8));
    std::size_t p = 8;
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    while (p < bytes.size()) {
        const char mark = static_cast<char>(bytes[p]);
        if (mark == 'D' && p + 9 <= bytes.size()) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= std::uint64_t(bytes[p + 1 + i]) << (8 * i);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            char text[64];
            std::snprintf(text, sizeof text, "D %g", v);
            items.push_back(text);
            p += 9;
            continue;
        }
        if (p + 5 > bytes.size())
            return items.push_back("bad"), items;
        const std::uint32_t v = u32(p + 1);
        if (mark == 'O' || mark == 'E' || mark == 'I') {
            items.push_back(std::string(1, mark) + " " + (mark == 'I' ? std::to_string(int(v)) : std::to_string(v)));
            p += 5;
        } else if ((mark == 'S' || mark == 'B') && p + 5 + v <= bytes.size()) {
            items.push_back(mark == 'S' ? "S " + std::string(bytes.begin() + long(p + 5), bytes.begin() + long(p + 5 + v))
                                        : "B " + std::to_string(v));
            p += 5 + v;
        } else if (mark == 'M' && p + 13 <= bytes.size()) {
            const std::uint32_t type = v, w = u32(p + 5), h = u32(p + 9);
            const std::size_t bpp = type == 24 ? 3 : type == 32 ? 4 : 1;
            const std::size_t stride = (w * bpp + 3) / 4 * 4;
            items.push_back("M " + std::to_string(type) + " " + std::to_string(w) + "x" + std::to_string(h));
            p += 13 + stride * h;
        } else {
            return items.push_back("bad"), items;
        }
    }
    return items;
}
