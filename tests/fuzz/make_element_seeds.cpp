// Writes one body per element kind, each as a new element of that kind stores it, into the given
// folder as the seeds of the element-body fuzz corpus.
#include "CUCObj.h"
#include "ElementBodyCheck.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool WriteSeed(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    for (int kind : ElementBodyCheck::AllKinds()) {
        const std::string base = std::string(argv[1]) + "/kind" + std::to_string(kind);
        if (!WriteSeed(base, ElementBodyCheck::DefaultBody(kind))) {
            std::fprintf(stderr, "cannot write the seed %s\n", base.c_str());
            return 1;
        }
        // a reshaped one as well, so the corpus starts from more than the default geometry
        std::unique_ptr<CUCObj> element = ElementBodyCheck::Make(kind);
        element->Create(nullptr, "e2", 37, 23);
        element->SetCaption("c");
        element->Move(-40, 12);
        if (element->GetHandleCount() > 0)
            element->MoveHandle(0, {-7.5, 3.25});
        if (!WriteSeed(base + "-moved", ElementBodyCheck::BodyOf(*element)))
            return 1;
    }
    return 0;
}
