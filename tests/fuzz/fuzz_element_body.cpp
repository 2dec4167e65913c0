// Fuzz target: any bytes as the stored body of an element. The body's own tag picks the kind; a
// body is refused cleanly, or taken, used on a canvas and written back readable.
#include "CDiskHelper.h"
#include "ElementBodyCheck.h"
#include "ZkStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> body(data, data + size);
    unsigned tag = 0;
    ZkMemoryStream peek(body);
    if (!CDiskHelper::PICK_OBJ_TAG(&peek, &tag))
        return 0;
    const std::vector<int>& kinds = ElementBodyCheck::AllKinds();
    const int kind = static_cast<int>(tag);
    if (!std::binary_search(kinds.begin(), kinds.end(), kind))
        return 0;
    const ElementBodyCheck::Outcome outcome = ElementBodyCheck::Check(kind, body);
    if (!outcome.failure.empty()) {
        std::fprintf(stderr, "kind %d: %s\n", kind, outcome.failure.c_str());
        __builtin_trap();
    }
    return 0;
}
