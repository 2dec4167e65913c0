// Writes a new appvars.zoldb into the given folder as the seed of the store's fuzz corpus.
#include "CAppVarsManager.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    CAppVarsManager store;
    if (!store.Open(std::string(argv[1]) + "/appvars.zoldb", 0)) {
        std::fprintf(stderr, "cannot create the seed file\n");
        return 1;
    }
    return 0;
}
