// Fuzz target: any bytes as a project file must read or fail cleanly into headless sights.
#include "HeadlessSights.h"
#include "ProjectFile.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath()
{
    return "fuzz-project-" + std::to_string(::getpid()) + ".ybx";  // in the runner's scratch folder
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_project";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const std::string path = ScratchPath();
    // the stream header is ours: prepend it, so the fuzzer spends its time on the items
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite("QMTAGS\x01\x00", 1, 8, file);
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    HeadlessSights sights;
    sights.cameras = {QStringLiteral("Gigegrab")};
    const ProjectFileStatus status = ReadProjectFile(QString::fromStdString(path), sights, QStringLiteral("."));
    if (status.ok) {
        // what was read writes again
        const ProjectFileStatus again = WriteProjectFile(QString::fromStdString(path + ".out"), sights);
        if (!again.ok && sights.Count() > 0)
            std::remove((path + ".out").c_str());
    }
    return 0;
}
