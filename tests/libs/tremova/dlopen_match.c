/* Loads libtremova by file name, as an outside C program does, and finds a planted template. */
#include "tremova.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* The pointer type the looked-up symbol is cast to; since dlsym gives no type, a parameter list
   that differs from the export's would go unnoticed until the call. */
typedef int (*MatchPatternFn)(ZkImage, ZkImage, ZkImage, int, int, float, double, double, MatchResult*, int);

/* The plant fits inside the scene: 37 + 9 = 46 columns of 64 and 22 + 7 = 29 rows of 48. */
enum { kWidth = 64, kHeight = 48, kTemplW = 9, kTemplH = 7, kPlantX = 37, kPlantY = 22 };

int main(int argc, char** argv)
{
    static unsigned char scene[kHeight][kWidth];
    static unsigned char templ[kTemplH][kTemplW];
    unsigned seed = 12345u;
    ZkImageData image = {&scene[0][0], kHeight, kWidth, kWidth, RIT_GRAY};
    ZkImageData pattern = {&templ[0][0], kTemplH, kTemplW, kTemplW, RIT_GRAY};
    MatchResult result;
    MatchPatternFn match;
    void* library;
    int x, y, n;

    /* Exit 2 marks a wrong command line, apart from the 1 of a failed load or match. */
    if (argc != 2) {
        fprintf(stderr, "usage: %s <path of libtremova.so>\n", argv[0]);
        return 2;
    }
    for (y = 0; y < kHeight; ++y) {
        for (x = 0; x < kWidth; ++x) {
            /* Each pixel advances the fixed-seed generator and keeps bits 16 to 23, so the scene
               is the same on every run. */
            seed = seed * 1103515245u + 12345u;
            scene[y][x] = (unsigned char)((seed >> 16) & 0xFF);
        }
    }
    for (y = 0; y < kTemplH; ++y) {
        /* Rows copied from the scene make the template an exact copy, so a perfect match exists at
           the plant. */
        memcpy(templ[y], &scene[kPlantY + y][kPlantX], kTemplW);
    }

    /* RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not at the
       call. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    *(void**)(&match) = dlsym(library, "zkMatchPattern");
    if (!match) {
        fprintf(stderr, "dlsym: %s\n", dlerror());
        dlclose(library);
        return 1;
    }
    /* Noise has no basin to descend, so a candidate threshold every cell passes re-scores them all. */
    n = match(&image, &pattern, NULL, 2, 0, 0.0f, 1.0, 0.0, &result, 1);
    /* The library can be closed before the checks, since the result was written into this
       program's own variable. */
    dlclose(library);
    /* Exactly one result, at the plant, with a score of exactly zero is demanded; any other
       outcome prints what was found. */
    if (n != 1 || result.x != kPlantX || result.y != kPlantY || result.score != 0.0) {
        fprintf(stderr, "found %d: (%g, %g) score %g\n", n, result.x, result.y, result.score);
        return 1;
    }
    printf("found the template at (%g, %g)\n", result.x, result.y);
    return 0;
}
