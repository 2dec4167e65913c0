// Writes the golden two-sight project with the program's own writer: make_golden_project OUT.ybx
#include "GoldenProject.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_golden_project OUT.ybx\n");
        return 2;
    }
    HeadlessSights sights;
    MakeGoldenSights(sights);
    const ProjectFileStatus status = WriteProjectFile(QString::fromLocal8Bit(argv[1]), sights);
    if (!status.ok)
        std::fprintf(stderr, "%s\n", qPrintable(status.message));
    return status.ok ? 0 : 1;
}
