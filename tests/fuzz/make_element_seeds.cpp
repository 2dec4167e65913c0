// Writes one body per element kind, each as a new element of that kind stores it, into the given
// folder as the seeds of the element-body fuzz corpus, and a learned body of every kind that learns.
#include "CCaliber.h"
#include "CUCObj.h"
#include "ElementBodyCheck.h"
#include "ToolScenes.h"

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

/// Whether `element` is a tool that learns; if so, `body` gets its body after it learned from
/// `scene` (small areas: a short body fuzzes faster), or stays empty when learning failed.
bool LearnedBody(CUCObj& element, ZkImage scene, std::vector<std::uint8_t>* body)
{
    auto* tool = dynamic_cast<CCaliber*>(&element);
    if (!tool || tool->LearnActions().empty())
        return false;
    tool->Create(nullptr, "l", -1, -1);
    const bool onTheHole = tool->GetSubclassType() == 360 || tool->GetSubclassType() == 1894;
    tool->SetClientRect(onTheHole ? 410 : 136, onTheHole ? 280 : 146, onTheHole ? 100 : 128, onTheHole ? 100 : 108);
    if (tool->Learn(scene, nullptr) == 1 && tool->IsLearned())
        *body = ElementBodyCheck::BodyOf(element);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const OwnedImage scene(PartAndHoleScene());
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
        std::vector<std::uint8_t> learned;
        if (!LearnedBody(*ElementBodyCheck::Make(kind), scene.image, &learned))
            continue;
        if (learned.empty() || !WriteSeed(base + "-learned", learned)) {
            std::fprintf(stderr, "no learned seed for kind %d\n", kind);
            return 1;
        }
    }
    return 0;
}
