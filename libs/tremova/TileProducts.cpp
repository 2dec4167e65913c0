#include "TileProducts.h"

#include "LargeBuffer.h"
#include "VectorLevel.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__linux__)
#include "Intrinsics.h"

#include <cpuid.h>
#include <sys/syscall.h>
#include <unistd.h>
#define TREMOVA_TILES 1
#endif

namespace tremova {

namespace {

// Template rows sit reversed between kPad zero rows each side, so the rows a block's windows take from one
// image row are consecutive and one tile load with a positive stride gives them.
constexpr int kPad = TileProducts::kBlock - 1;

constexpr std::size_t kBlockSize = TileProducts::kBlock * TileProducts::kBlock;
// Blocks summed at once in one pass down the image: C tiles 0 to 5, with A and B in tiles 6 and 7.
constexpr int kMostInColumn = 6;
// Blocks one pass makes when a block's tile is free again before the block six below starts.
constexpr int kLongestRun = 48;

// Templates this wide or narrower let a block take each template row in one multiply (MakeDirectTiles): a
// row's 16 shifts stay within A's 64 bytes.
constexpr int kDirectWidth = 64 - (TileProducts::kBlock - 1);
constexpr int kMaxDirectHeight = 64;  // its blocks' image rows fit a few kilobytes of the stack
constexpr int kMostRowPass = 3;       // blocks of one block row a wide pass makes (MakeWideRowTiles)
constexpr int kLeastRowPassHeight = 32;
static_assert(kMostRowPass <= 4, "four C tiles at most");

// 2 MiB of blocks: the size the kept buffers come in.
constexpr std::size_t kChunkBlocks = (std::size_t{2} << 20) / (kBlockSize * sizeof(std::uint32_t));

#if TREMOVA_TILES

bool TilesPermitted()
{
    static const bool permitted = [] {
        unsigned a = 0;
        unsigned b = 0;
        unsigned c = 0;
        unsigned d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 27))) {  // the operating system saves extended state
            return false;
        }
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(d & (1u << 24)) || !(d & (1u << 25))) {
            return false;  // no tile registers or no byte multiplies
        }
        unsigned lo = 0;
        unsigned hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        if (!(lo & (1u << 17)) || !(lo & (1u << 18))) {
            return false;  // the tile configuration and data are not part of the saved state
        }
        // Linux hands the tile data state (8 KB of registers per thread) only to processes that ask for it;
        // without the permission the first tile instruction faults.
        constexpr long kRequestPermission = 0x1023;  // ARCH_REQ_XCOMP_PERM
        constexpr long kTileData = 18;               // XFEATURE_XTILEDATA
        return syscall(SYS_arch_prctl, kRequestPermission, kTileData) == 0;
    }();
    return permitted;
}

// The tile intrinsics are asm statements that do not tell the compiler they touch memory.
#define TREMOVA_MEMORY_FENCE() __asm__ volatile("" ::: "memory")

// As _tile_loadconfig, but telling the compiler all 64 bytes are read.
inline void LoadTileConfig(const unsigned char* config)
{
    __asm__ volatile("ldtilecfg %0" ::"m"(*reinterpret_cast<const unsigned char(*)[64]>(config)));
}

struct TileKernel {
    const unsigned char* image;
    std::ptrdiff_t stride;
    int imageWidth;
    int imageHeight;
    const std::uint8_t* rows;  // the reversed, padded, grouped template rows
    std::ptrdiff_t rowBytes;
    int slices;
    int h;
};

// B row q of a slice takes bytes 4 q .. 4 q + 18 of its image row's slice: B[q][4 n + j] = byte 4 q + n + j.
// Two 64-byte loads (from 0 and 48) cover the 16 rows: rows 0 to 11 permute the first, 12 to 15 the second.
constexpr int kFromFirstLoad = 12;
constexpr int kSecondLoad = 48;

struct SpreadTable {
    alignas(64) unsigned char bytes[kFromFirstLoad][64];
};

constexpr SpreadTable MakeSpreadTable()
{
    SpreadTable table{};
    for (int q = 0; q < kFromFirstLoad; ++q) {
        for (int n = 0; n < 16; ++n) {
            for (int j = 0; j < 4; ++j) {
                table.bytes[q][4 * n + j] = static_cast<unsigned char>(4 * q + n + j);
            }
        }
    }
    return table;
}

constexpr SpreadTable kSpread = MakeSpreadTable();

// B for the G image rows from y: one or two loads per image row, one byte permute per B row.
template <int G>
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline void BuildB(
    const TileKernel& k, int x0, int y, int s, const __mmask64* masks, const __m512i* spread, unsigned char* dst)
{
    constexpr int kRowsPerSegment = TileProducts::kBlock / G;
    for (int i = 0; i < G; ++i) {
        const bool inside = y + i < k.imageHeight;
        const unsigned char* row = k.image + (inside ? y + i : 0) * k.stride + x0 + 64 * s;
        unsigned char* out = dst + 64 * i * kRowsPerSegment;
        const __m512i first = _mm512_maskz_loadu_epi8(inside ? masks[0] : 0, row);
#pragma GCC unroll 16
        for (int q = 0; q < kRowsPerSegment && q < kFromFirstLoad; ++q) {
            _mm512_store_si512(out + 64 * q, _mm512_permutexvar_epi8(spread[q], first));
        }
        if (kRowsPerSegment > kFromFirstLoad) {
            const __m512i second = _mm512_maskz_loadu_epi8(inside ? masks[1] : 0, row + kSecondLoad);
#pragma GCC unroll 16
            for (int q = kFromFirstLoad; q < kRowsPerSegment; ++q) {
                _mm512_store_si512(out + 64 * q, _mm512_permutexvar_epi8(spread[q - kFromFirstLoad], second));
            }
        }
    }
}

// A block's sums from the stack to where they go, if any.
__attribute__((target("avx512f"), always_inline)) inline void CopyOut(const std::uint32_t* sums, std::uint32_t* out)
{
    if (out) {
        TREMOVA_MEMORY_FENCE();
        for (int r = 0; r < TileProducts::kBlock; ++r) {
            _mm512_storeu_si512(out + 16 * r, _mm512_load_si512(sums + 16 * r));
        }
    }
}

// The block in C tile J (one of blocks J, J + 6, ...), when its windows reach the step's image rows: its A,
// which its top row picks, in tile 6 meets B in tile 7. After its last step it goes out and the tile is
// zeroed for the block six below.
#define TREMOVA_BLOCK_STEP(J)                                                                      \
    if (inTile[J] < count && rowsDown >= 16 * inTile[J] && rowsDown - 16 * inTile[J] < span) {     \
        const int down = rowsDown - 16 * inTile[J];                                                \
        _tile_loadd(6, a + (span - 1 - down) * k.rowBytes, k.rowBytes);                            \
        _tile_dpbuud(J, 6, 7);                                                                     \
        if (down + G >= span && lastSlice) {                                                       \
            CopyOut(sums[J], pending[J]);                                                          \
            _tile_stored(J, sums[J], 64);                                                          \
            pending[J] = outs[inTile[J]];                                                          \
            _tile_zero(J);                                                                         \
            inTile[J] += kMostInColumn;                                                            \
        }                                                                                          \
    }

// C[dy][dx] += A[dy][k] . B[k][dx] for each step of G image rows down from the column's top, for a column of
// blocks (C in tiles 0 to 5; more than kMostInColumn only where SlidesTiles): A's row dy holds the template rows that meet those image
// rows in window row dy, 64 / G bytes of each; B's column dx the image bytes under them in window column dx,
// made from the image rows by one byte permute per B row and shared by the column's blocks. The tile
// configuration is loaded where not `loaded` yet and released at the end unless `keep`.
struct TileConfig {
    alignas(64) unsigned char bytes[64];
};

constexpr TileConfig MakeTileConfig()
{
    TileConfig config{};
    config.bytes[0] = 1;  // palette 1: 8 tiles of up to 16 rows of 64 bytes
    for (int t = 0; t < 8; ++t) {
        config.bytes[16 + 2 * t] = 64;
        config.bytes[48 + t] = 16;
    }
    return config;
}

constexpr TileConfig kTileConfig = MakeTileConfig();

template <int G>
__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vbmi"))) void MakeColumnTiles(
    const TileKernel& k, int x0, int y0, int count, std::uint32_t* const* outs, bool& loaded, bool keep)
{
    alignas(64) unsigned char b[3][16 * 64];
    __m512i spread[kFromFirstLoad];
    for (int q = 0; q < kFromFirstLoad; ++q) {
        spread[q] = _mm512_load_si512(kSpread.bytes[q]);
    }
    const int span = k.h + kPad;  // image rows from a block's top that meet its windows
    const int steps = (TileProducts::kBlock * (count - 1) + span + G - 1) / G;

    if (!loaded) {
        LoadTileConfig(kTileConfig.bytes);
        loaded = true;
    }
    _tile_zero(0);
    if (count > 0) {
        _tile_zero(1);
    }
    if (count > 2) {
        _tile_zero(2);
    }
    if (count > 3) {
        _tile_zero(3);
    }
    if (count > 4) {
        _tile_zero(4);
    }
    if (count > 5) {
        _tile_zero(5);
    }
    int inTile[kMostInColumn] = {0, 1, 2, 3, 4, 5};
    // A done block's sums wait on the stack until its tile's next block is done: a fresh block's page
    // fault and cache misses then fall outside the tile work, and no load reads a tile store just made.
    alignas(64) std::uint32_t sums[kMostInColumn][kBlockSize];
    std::uint32_t* pending[kMostInColumn] = {};
    for (int s = 0; s < k.slices; ++s) {
        // The masks keep the loads inside the image's width (windows past the matrix take the zeros, and no
        // load passes the buffer's end).
        __mmask64 masks[2];
        for (int l = 0; l < 2; ++l) {
            const int avail = k.imageWidth - (x0 + 64 * s + l * kSecondLoad);
            masks[l] = avail >= 64 ? ~__mmask64{0} : avail <= 0 ? __mmask64{0} : (__mmask64{1} << avail) - 1;
        }
        // B is built two steps ahead of its multiplies, so the tile load finds the stores done.
        const std::uint8_t* a = k.rows + 64 * s;
        const bool lastSlice = s + 1 == k.slices;
        BuildB<G>(k, x0, y0, s, masks, spread, b[0]);
        if (steps > 1) {
            BuildB<G>(k, x0, y0 + G, s, masks, spread, b[1]);
        }
        for (int t = 0; t < steps; ++t) {
            if (t + 2 < steps) {
                BuildB<G>(k, x0, y0 + (t + 2) * G, s, masks, spread, b[(t + 2) % 3]);
            }
            const int rowsDown = t * G;
            TREMOVA_MEMORY_FENCE();
            _tile_loadd(7, b[t % 3], 64);
            if (count == 1) {
                // A lone block's steps take turns of two tiles, so each multiply need not wait on the last.
                _tile_loadd(6, a + (span - 1 - rowsDown) * k.rowBytes, k.rowBytes);
                if (t % 2 == 0) {
                    _tile_dpbuud(0, 6, 7);
                } else {
                    _tile_dpbuud(1, 6, 7);
                }
                continue;
            }
            TREMOVA_BLOCK_STEP(0);
            TREMOVA_BLOCK_STEP(1);
            TREMOVA_BLOCK_STEP(2);
            TREMOVA_BLOCK_STEP(3);
            TREMOVA_BLOCK_STEP(4);
            TREMOVA_BLOCK_STEP(5);
        }
    }
    if (count == 1) {
        alignas(64) std::uint32_t turns[2][kBlockSize];
        _tile_stored(0, turns[0], 64);
        _tile_stored(1, turns[1], 64);
        TREMOVA_MEMORY_FENCE();
        for (int r = 0; r < TileProducts::kBlock; ++r) {
            _mm512_storeu_si512(outs[0] + 16 * r, _mm512_add_epi32(_mm512_load_si512(turns[0] + 16 * r),
                                                                   _mm512_load_si512(turns[1] + 16 * r)));
        }
    }
    if (!keep) {
        _tile_release();
        loaded = false;
    }
    TREMOVA_MEMORY_FENCE();
    for (int j = 0; j < kMostInColumn; ++j) {
        CopyOut(sums[j], pending[j]);
    }
}

#undef TREMOVA_BLOCK_STEP

// The direct multiplies' B of a template row: byte 64 q + 4 dx + j of its tile holds column 4 q + j - dx
// (zero outside the row's first 64 columns), one byte permute per tile row from the row's bytes.
struct ShiftTable {
    alignas(64) unsigned char index[16][64];
    std::uint64_t inside[16];  // the bytes whose column is not left of the row
};

constexpr ShiftTable MakeShiftTable()
{
    ShiftTable table{};
    for (int q = 0; q < 16; ++q) {
        for (int dx = 0; dx < TileProducts::kBlock; ++dx) {
            for (int j = 0; j < 4; ++j) {
                const int column = 4 * q + j - dx;
                table.index[q][4 * dx + j] = static_cast<unsigned char>(column < 0 ? 0 : column);
                table.inside[q] |= column < 0 ? 0 : std::uint64_t{1} << (4 * dx + j);
            }
        }
    }
    return table;
}

constexpr ShiftTable kShift = MakeShiftTable();

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ShiftedRowTile(const std::uint8_t* row, int w,
                                                                            std::uint8_t* tile)
{
    const int n = std::min(w, 64);
    const __m512i bytes = _mm512_maskz_loadu_epi8(n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1, row);
    for (int q = 0; q < 16; ++q) {
        const __m512i index = _mm512_load_si512(kShift.index[q]);
        _mm512_store_si512(tile + 64 * q, _mm512_maskz_permutexvar_epi8(kShift.inside[q], index, bytes));
    }
}

// Blocks of templates past kPairedWidth and up to kDirectWidth wide: A is 16 image rows (row dy at the
// block's top + dy + r), B template row r shifted to each window column (B[q][4 dx + j] = t[r][4 q + j - dx]),
// so a template row is one multiply with no byte permutes. Two blocks one under the other at a time share B.
// The image rows are copied cut at the image's width and zero past its last row: the windows inside the
// matrix meet only bytes inside the image, so the last columns and rows of blocks take the same multiplies
// (the others' sums are cleared after). The sums go straight to the blocks.
__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw"))) void MakeDirectTiles(
    const unsigned char* image, std::ptrdiff_t stride, int imageWidth, int imageHeight, int x0, int y0, int count,
    int h, const std::uint8_t* b, std::uint32_t* const* outs, bool& loaded, bool keep)
{
    if (!loaded) {
        LoadTileConfig(kTileConfig.bytes);
        loaded = true;
    }
    const int avail = imageWidth - x0;
    const __mmask64 inRow = avail >= 64 ? ~__mmask64{0} : (__mmask64{1} << avail) - 1;
    // The image rows of a pair of blocks, each in a cache line of its own: a tile row across two lines
    // loads at a third of the speed.
    alignas(64) unsigned char rows[2 * TileProducts::kBlock + kMaxDirectHeight][64];
    for (int c = 0; c < count; c += 2) {
        const bool two = c + 1 < count;
        const int top = y0 + TileProducts::kBlock * c;
        const unsigned char* from = image + static_cast<std::ptrdiff_t>(top) * stride + x0;
        const int taken = (two ? 2 : 1) * TileProducts::kBlock + h - 1;
        const int inside = std::min(taken, imageHeight - top);
        int r = 0;
        for (; r < inside; ++r) {
            _mm512_store_si512(rows[r], _mm512_maskz_loadu_epi8(inRow, from + r * stride));
        }
        for (; r < taken; ++r) {
            _mm512_store_si512(rows[r], _mm512_setzero_si512());
        }
        TREMOVA_MEMORY_FENCE();
        _tile_zero(0);
        if (two) {
            _tile_zero(1);
            for (r = 0; r < h; ++r) {
                _tile_loadd(6, b + 1024 * r, 64);
                _tile_loadd(4, rows[r], 64);
                _tile_dpbuud(0, 4, 6);
                _tile_loadd(5, rows[TileProducts::kBlock + r], 64);
                _tile_dpbuud(1, 5, 6);
            }
            _tile_stored(1, outs[c + 1], 64);
        } else {
            for (r = 0; r < h; ++r) {
                _tile_loadd(6, b + 1024 * r, 64);
                _tile_loadd(4, rows[r], 64);
                _tile_dpbuud(0, 4, 6);
            }
        }
        _tile_stored(0, outs[c], 64);
    }
    if (!keep) {
        _tile_release();
        loaded = false;
    }
    TREMOVA_MEMORY_FENCE();
}

// Templates kLeastPairedWidth to kPairedWidth wide: a window's first 32 image bytes of two image rows
// meet two template rows in one multiply (A row dy: the 32 bytes from the block's left of image rows
// top + dy + 2 p and the one below, B their template rows shifted to each window column), and the bytes
// 32 to 47 past the block's left of four image rows meet the rest of four template rows in one more, as
// the wide templates' quads do. So a 32-pixel template's block takes 24 multiplies where one template row
// a multiply takes 32. Two blocks one under the other share each B tile; the image rows are cut at the
// image's width and zero past its last row, as MakeDirectTiles has them.
constexpr int kLeastPairedWidth = TileProducts::kBlock + 1;
constexpr int kPairedWidth = 48 - (TileProducts::kBlock - 1);
constexpr int kPairedRows = 2 * TileProducts::kBlock + kMaxDirectHeight + 4;  // a pass's image rows, and more

// B tiles of the pairs and then the quads: byte 64 q + 4 dx + j, k = 4 q + j, of pair p's tile holds column
// k - dx of template row 2 p (k < 32) or k - 32 - dx of row 2 p + 1; of quad g's, column 32 + k % 16 - dx of
// row 4 g + k / 16. Zero outside the template. `padded`: each template row's 64 bytes, zero past its width
// and past the last row.
struct PairTable {
    alignas(64) unsigned char pair[16][64];
    std::uint64_t pairInside[16];
    alignas(64) unsigned char quad[16][64];
};

constexpr PairTable MakePairTable()
{
    PairTable table{};
    for (int q = 0; q < 16; ++q) {
        for (int dx = 0; dx < TileProducts::kBlock; ++dx) {
            for (int j = 0; j < 4; ++j) {
                const int k = 4 * q + j;
                const int column = k < 32 ? k - dx : k - 32 - dx;
                table.pair[q][4 * dx + j] = static_cast<unsigned char>(column < 0 ? 0 : k - dx);
                table.pairInside[q] |= column < 0 ? 0 : std::uint64_t{1} << (4 * dx + j);
                // The quad's sources hold columns 16 to 47 of its four rows, 32 bytes each.
                table.quad[q][4 * dx + j] = static_cast<unsigned char>(32 * (k / 16) + 16 + k % 16 - dx);
            }
        }
    }
    return table;
}

constexpr PairTable kPairs = MakePairTable();

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void PairedTiles(const std::uint8_t (*padded)[64],
                                                                                   int h, std::uint8_t* tiles)
{
    const int pairs = (h + 1) / 2;
    const int groups = (h + 3) / 4;
    for (int p = 0; p < pairs; ++p) {
        const __m512i rows = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_load_si256(reinterpret_cast<const __m256i*>(padded[2 * p]))),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(padded[2 * p + 1])), 1);
        for (int q = 0; q < 16; ++q) {
            const __m512i index = _mm512_load_si512(kPairs.pair[q]);
            _mm512_store_si512(tiles + 1024 * p + 64 * q,
                               _mm512_maskz_permutexvar_epi8(kPairs.pairInside[q], index, rows));
        }
    }
    for (int g = 0; g < groups; ++g) {
        // Columns 16 to 47 of rows 4 g and 4 g + 1, and of the two below.
        const __m512i first = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded[4 * g] + 16))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded[4 * g + 1] + 16)), 1);
        const __m512i second = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded[4 * g + 2] + 16))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded[4 * g + 3] + 16)), 1);
        for (int q = 0; q < 16; ++q) {
            const __m512i index = _mm512_load_si512(kPairs.quad[q]);
            _mm512_store_si512(tiles + 1024 * (pairs + g) + 64 * q, _mm512_permutex2var_epi8(first, index, second));
        }
    }
}

// N blocks (one or two): block i's pair p takes rows[i][2 p], its quad g quads[i][4 g], their B tiles one
// after the other from b. A lone block's multiplies into one C tile wait on each other no longer than the
// unit takes for each, so turns of two sums, added after their tile stores, would only add the stores.
template <int N>
__attribute__((target("amx-tile,amx-int8,avx512f"), always_inline)) inline void MultiplyPaired(
    unsigned char (*const* rows)[64], unsigned char (*const* quads)[64], int h, const std::uint8_t* b,
    std::uint32_t* const* outs)
{
    const int pairs = (h + 1) / 2;
    const int tiles = pairs + (h + 3) / 4;
    TREMOVA_MEMORY_FENCE();
    _tile_zero(0);
    if (N == 2) {
        _tile_zero(1);
    }
    for (int t = 0; t < tiles; ++t) {
        unsigned char (*a)[64] = t < pairs ? rows[0] + 2 * t : quads[0] + 4 * (t - pairs);
        unsigned char (*below)[64] = t < pairs ? rows[N - 1] + 2 * t : quads[N - 1] + 4 * (t - pairs);
        const std::uint8_t* tile = b + 1024 * static_cast<std::ptrdiff_t>(t);
        if (N == 2) {
            if (t % 2 == 0) {
                _tile_loadd(6, tile, 64);
                _tile_loadd(4, a, 64);
                _tile_dpbuud(0, 4, 6);
                _tile_loadd(5, below, 64);
                _tile_dpbuud(1, 5, 6);
            } else {
                _tile_loadd(7, tile, 64);
                _tile_loadd(4, a, 64);
                _tile_dpbuud(0, 4, 7);
                _tile_loadd(5, below, 64);
                _tile_dpbuud(1, 5, 7);
            }
        } else if (t % 2 == 0) {
            _tile_loadd(6, tile, 64);
            _tile_loadd(4, a, 64);
            _tile_dpbuud(0, 4, 6);
        } else {
            _tile_loadd(7, tile, 64);
            _tile_loadd(5, a, 64);
            _tile_dpbuud(0, 5, 7);
        }
    }
    _tile_stored(0, outs[0], 64);
    if (N == 2) {
        _tile_stored(1, outs[1], 64);
    }
}

// The image rows of `blocks` blocks one under the other from `top`, x0 (cut at the image's width and zero past
// its last row) into rows (bytes 0 to 31 of a row and of the one below) and quads (bytes 32 to 47 of four rows).
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void CopyPairedRows(
    const unsigned char* image, std::ptrdiff_t stride, int imageWidth, int imageHeight, int x0, int top, int blocks,
    int h, unsigned char (*rows)[64], unsigned char (*quads)[64])
{
    const int avail = imageWidth - x0;
    const auto front = static_cast<__mmask32>(avail >= 32 ? 0xffffffffu : (1u << avail) - 1u);
    const auto back = static_cast<__mmask16>(avail >= 48 ? 0xffffu : avail <= 32 ? 0u : (1u << (avail - 32)) - 1u);
    const unsigned char* from = image + static_cast<std::ptrdiff_t>(top) * stride + x0;
    // Image rows up to the last pair's lower row and the last quad's fourth, of the last block's last window row.
    const int taken = TileProducts::kBlock * blocks + std::max(2 * ((h + 1) / 2), 4 * ((h + 3) / 4)) - 1;
    const int inside = std::min(taken, imageHeight - top);
    __m256i above = _mm256_setzero_si256();
    __m512i four = _mm512_setzero_si512();  // the last four rows' bytes 32 to 47, the newest in the top lane
#define TREMOVA_PAIRED_ROW(BYTES, REST)                                                                     \
    {                                                                                                       \
        const __m256i bytes = BYTES;                                                                        \
        if (r > 0) {                                                                                        \
            _mm512_store_si512(rows[r - 1], _mm512_inserti64x4(_mm512_castsi256_si512(above), bytes, 1));   \
        }                                                                                                   \
        above = bytes;                                                                                      \
        four = _mm512_alignr_epi32(_mm512_castsi128_si512(REST), four, 4);                                  \
        if (r >= 3) {                                                                                       \
            _mm512_store_si512(quads[r - 3], four);                                                         \
        }                                                                                                   \
    }
    int r = 0;
    for (; r < inside; ++r) {
        const unsigned char* row = from + r * stride;
        TREMOVA_PAIRED_ROW(_mm256_maskz_loadu_epi8(front, row), _mm_maskz_loadu_epi8(back, row + 32));
    }
    for (; r < taken; ++r) {
        TREMOVA_PAIRED_ROW(_mm256_setzero_si256(), _mm_setzero_si128());
    }
#undef TREMOVA_PAIRED_ROW
}

__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vl"))) void MakePairedTiles(
    const unsigned char* image, std::ptrdiff_t stride, int imageWidth, int imageHeight, int x0, int y0, int count,
    int h, const std::uint8_t* b, std::uint32_t* const* outs, bool& loaded, bool keep)
{
    if (!loaded) {
        LoadTileConfig(kTileConfig.bytes);
        loaded = true;
    }
    // Each in a cache line of its own: a tile row across two lines loads at a third of the speed.
    alignas(64) unsigned char rows[kPairedRows][64];
    alignas(64) unsigned char quads[kPairedRows][64];
    unsigned char (*const rowsOf[2])[64] = {rows, rows + TileProducts::kBlock};
    unsigned char (*const quadsOf[2])[64] = {quads, quads + TileProducts::kBlock};
    for (int c = 0; c < count; c += 2) {
        const int n = c + 1 < count ? 2 : 1;
        CopyPairedRows(image, stride, imageWidth, imageHeight, x0, y0 + TileProducts::kBlock * c, n, h, rows, quads);
        if (n == 2) {
            MultiplyPaired<2>(rowsOf, quadsOf, h, b, outs + c);
        } else {
            MultiplyPaired<1>(rowsOf, quadsOf, h, b, outs + c);
        }
    }
    if (!keep) {
        _tile_release();
        loaded = false;
    }
    TREMOVA_MEMORY_FENCE();
}

// Two blocks of one block row, from x0s[0] and x0s[1], in one pass that shares each B tile: two sums going
// at once, where a lone block's multiplies wait on each other.
__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vl"))) void MakePairedRowTiles(
    const unsigned char* image, std::ptrdiff_t stride, int imageWidth, int imageHeight, const int* x0s, int y0, int h,
    const std::uint8_t* b, std::uint32_t* const* outs, bool& loaded, bool keep)
{
    if (!loaded) {
        LoadTileConfig(kTileConfig.bytes);
        loaded = true;
    }
    constexpr int kRows = TileProducts::kBlock + kMaxDirectHeight + 4;
    alignas(64) unsigned char rows[2][kRows][64];
    alignas(64) unsigned char quads[2][kRows][64];
    for (int i = 0; i < 2; ++i) {
        CopyPairedRows(image, stride, imageWidth, imageHeight, x0s[i], y0, 1, h, rows[i], quads[i]);
    }
    unsigned char (*const rowsOf[2])[64] = {rows[0], rows[1]};
    unsigned char (*const quadsOf[2])[64] = {quads[0], quads[1]};
    MultiplyPaired<2>(rowsOf, quadsOf, h, b, outs);
    if (!keep) {
        _tile_release();
        loaded = false;
    }
    TREMOVA_MEMORY_FENCE();
}

// As MakeDirectTiles for templates kDirectWidth + 1 to 64 wide, whose windows take image columns up to 79
// past the block's left: each template row's first 64 columns are one multiply as there, and the rest of
// four template rows share one more, A's row dy holding the 16 bytes past the first 64 of the four image
// rows from dy + 4 g on (quads), B the matching template columns. Blocks share each B: up to kMostWide of a
// column (one copy of their image rows), or up to kMostRowPass of one block row (MakeWideRowTiles). The
// loads stop at the image's width.
constexpr int kMostWide = 4;
constexpr int kWideRows = kMostWide * TileProducts::kBlock + kMaxDirectHeight;  // a column pass's image rows
constexpr int kRowPassRows = TileProducts::kBlock + kMaxDirectHeight;           // and a row pass's, a block
// A pass's copies of image rows and quads, 64 bytes each. Passes take turns between two of these: a pass's
// stores into the lines the pass before still loads its tiles from wait on those loads (64 x 64: some
// 0.12 of a block made three at a time).
constexpr int kPassLines = std::max(kWideRows, kMostRowPass * kRowPassRows) +
                           std::max(kWideRows + 4, kMostRowPass * (kRowPassRows + 4));
constexpr std::size_t kPassBytes = 64 * static_cast<std::size_t>(kPassLines);

struct WideMasks {
    __mmask64 main;   // the first 64 bytes
    __mmask16 piece;  // the 16 past them
};

__attribute__((target("avx512f,avx512bw"))) inline WideMasks MasksAt(int imageWidth, int x0)
{
    const int mainAvail = imageWidth - x0;
    const int pieceAvail = mainAvail - 64;
    return {mainAvail >= 64 ? ~__mmask64{0} : (__mmask64{1} << mainAvail) - 1,
            pieceAvail >= 16 ? __mmask16(0xffff) : pieceAvail <= 0 ? __mmask16(0) : __mmask16((1u << pieceAvail) - 1)};
}

// The `taken` image rows from `from` into rows, and their quads; quads up to quadRows past the last image
// row hold zeros (the template rows they meet are past the template's).
__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline void CopyWideRows(
    const unsigned char* from, std::ptrdiff_t stride, WideMasks masks, int taken, int quadRows,
    unsigned char (*rows)[64], unsigned char (*quads)[64])
{
    // The last four pieces ride in one register, the newest in its top lane: one store a quad.
    __m512i four = _mm512_setzero_si512();
    for (int r = 0; r < taken; ++r) {
        const unsigned char* row = from + r * stride;
        _mm512_store_si512(rows[r], _mm512_maskz_loadu_epi8(masks.main, row));
        const __m512i piece = _mm512_castsi128_si512(_mm_maskz_loadu_epi8(masks.piece, row + 64));
        four = _mm512_alignr_epi32(piece, four, 4);
        if (r >= 3) {
            _mm512_store_si512(quads[r - 3], four);
        }
    }
    for (int j = std::max(0, taken - 3); j < quadRows; ++j) {
        four = _mm512_alignr_epi32(_mm512_setzero_si512(), four, 4);
        _mm512_store_si512(quads[j], four);
    }
}

// Block i's sums from its rows[i] and quads[i]; a lone block's multiplies take turns of two sums.
template <int N>
__attribute__((target("amx-tile,amx-int8,avx512f"), always_inline)) inline void MultiplyWide(
    unsigned char (*const* rows)[64], unsigned char (*const* quads)[64], int h, const std::uint8_t* b,
    std::uint32_t* const* outs)
{
    constexpr int kB = TileProducts::kBlock;
    const int groups = (h + 3) / 4;
    const std::uint8_t* const quadTiles = b + 1024 * static_cast<std::ptrdiff_t>(h);
    TREMOVA_MEMORY_FENCE();
    _tile_zero(0);
    _tile_zero(1);
    if (N > 2) {
        _tile_zero(2);
    }
    if (N > 3) {
        _tile_zero(3);
    }
    if (N > 1) {
#define TREMOVA_WIDE_STEP(BT, TILES, FROM, AT) \
    _tile_loadd(BT, TILES, 64);                \
    _tile_loadd(4, FROM[0][AT], 64);           \
    _tile_dpbuud(0, 4, BT);                    \
    _tile_loadd(5, FROM[1][AT], 64);           \
    _tile_dpbuud(1, 5, BT);                    \
    if (N == 3) {                              \
        _tile_loadd(3, FROM[2][AT], 64);       \
        _tile_dpbuud(2, 3, BT);                \
    }                                          \
    if (N > 3) {                               \
        _tile_loadd(4, FROM[2][AT], 64);       \
        _tile_dpbuud(2, 4, BT);                \
    }                                          \
    if (N > 3) {                               \
        _tile_loadd(5, FROM[3][AT], 64);       \
        _tile_dpbuud(3, 5, BT);                \
    }
        for (int r = 0; r < h; ++r) {
            if (r % 2 == 0) {
                TREMOVA_WIDE_STEP(6, b + 1024 * r, rows, r);
            } else {
                TREMOVA_WIDE_STEP(7, b + 1024 * r, rows, r);
            }
        }
        for (int g = 0; g < groups; ++g) {
            if (g % 2 == 0) {
                TREMOVA_WIDE_STEP(6, quadTiles + 1024 * g, quads, 4 * g);
            } else {
                TREMOVA_WIDE_STEP(7, quadTiles + 1024 * g, quads, 4 * g);
            }
        }
#undef TREMOVA_WIDE_STEP
        _tile_stored(0, outs[0], 64);
        _tile_stored(1, outs[1], 64);
        if (N > 2) {
            _tile_stored(2, outs[2], 64);
        }
        if (N > 3) {
            _tile_stored(3, outs[3], 64);
        }
        return;
    }
    for (int r = 0; r + 1 < h; r += 2) {
        _tile_loadd(6, b + 1024 * r, 64);
        _tile_loadd(4, rows[0][r], 64);
        _tile_dpbuud(0, 4, 6);
        _tile_loadd(7, b + 1024 * (r + 1), 64);
        _tile_loadd(5, rows[0][r + 1], 64);
        _tile_dpbuud(1, 5, 7);
    }
    if (h % 2 == 1) {
        _tile_loadd(6, b + 1024 * (h - 1), 64);
        _tile_loadd(4, rows[0][h - 1], 64);
        _tile_dpbuud(0, 4, 6);
    }
    for (int g = 0; g < groups; ++g) {
        _tile_loadd(6, quadTiles + 1024 * g, 64);
        _tile_loadd(4, quads[0][4 * g], 64);
        if (g % 2 == 0) {
            _tile_dpbuud(0, 4, 6);
        } else {
            _tile_dpbuud(1, 4, 6);
        }
    }
    alignas(64) std::uint32_t turns[2][kBlockSize];
    _tile_stored(0, turns[0], 64);
    _tile_stored(1, turns[1], 64);
    TREMOVA_MEMORY_FENCE();
    for (int r = 0; r < kB; ++r) {
        _mm512_storeu_si512(outs[0] + 16 * r, _mm512_add_epi32(_mm512_load_si512(turns[0] + 16 * r),
                                                               _mm512_load_si512(turns[1] + 16 * r)));
    }
}

// N blocks one under the other from `from`: one copy of their image rows.
template <int N>
__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vl"))) void WideColumnPass(
    const unsigned char* from, std::ptrdiff_t stride, WideMasks masks, int h, const std::uint8_t* b,
    std::uint32_t* const* outs, unsigned char (*lines)[64])
{
    constexpr int kB = TileProducts::kBlock;
    unsigned char (*const rows)[64] = lines;
    unsigned char (*const quads)[64] = lines + kWideRows;
    CopyWideRows(from, stride, masks, N * kB + h - 1, (N - 1) * kB + 4 * ((h + 3) / 4) + kB - 4, rows, quads);
    unsigned char (*rowsOf[N])[64];
    unsigned char (*quadsOf[N])[64];
    for (int i = 0; i < N; ++i) {
        rowsOf[i] = rows + kB * i;
        quadsOf[i] = quads + kB * i;
    }
    MultiplyWide<N>(rowsOf, quadsOf, h, b, outs);
}

// N blocks of one block row, their image rows from from[i].
template <int N>
__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vl"))) void WideRowPass(
    const unsigned char* const* from, const WideMasks* masks, std::ptrdiff_t stride, int h, const std::uint8_t* b,
    std::uint32_t* const* outs, unsigned char (*lines)[64])
{
    constexpr int kB = TileProducts::kBlock;
    unsigned char (*rowsOf[N])[64];
    unsigned char (*quadsOf[N])[64];
    for (int i = 0; i < N; ++i) {
        rowsOf[i] = lines + kRowPassRows * i;
        quadsOf[i] = lines + kRowPassRows * N + (kRowPassRows + 4) * i;
        CopyWideRows(from[i], stride, masks[i], kB + h - 1, 4 * ((h + 3) / 4) + kB - 4, rowsOf[i], quadsOf[i]);
    }
    MultiplyWide<N>(rowsOf, quadsOf, h, b, outs);
}

// The lines of the pass after the one that took turn (two sets of kPassBytes from lines).
inline unsigned char (*NextPassLines(unsigned char* lines, int& turn))[64]
{
    turn ^= 1;
    return reinterpret_cast<unsigned char (*)[64]>(lines + kPassBytes * static_cast<std::size_t>(turn));
}

__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vl"))) void MakeWideDirectTiles(
    const unsigned char* image, std::ptrdiff_t stride, int imageWidth, int x0, int y0, int count, int h,
    const std::uint8_t* b, std::uint32_t* const* outs, unsigned char* lines, int& turn, bool& loaded, bool keep)
{
    if (!loaded) {
        LoadTileConfig(kTileConfig.bytes);
        loaded = true;
    }
    const WideMasks masks = MasksAt(imageWidth, x0);
    for (int c = 0; c < count;) {
        const int n = std::min(count - c, kMostWide);
        const unsigned char* from = image + static_cast<std::ptrdiff_t>(y0 + TileProducts::kBlock * c) * stride + x0;
        switch (n) {
        case 1: WideColumnPass<1>(from, stride, masks, h, b, outs + c, NextPassLines(lines, turn)); break;
        case 2: WideColumnPass<2>(from, stride, masks, h, b, outs + c, NextPassLines(lines, turn)); break;
        case 3: WideColumnPass<3>(from, stride, masks, h, b, outs + c, NextPassLines(lines, turn)); break;
        default: WideColumnPass<4>(from, stride, masks, h, b, outs + c, NextPassLines(lines, turn)); break;
        }
        c += n;
    }
    if (!keep) {
        _tile_release();
        loaded = false;
    }
    TREMOVA_MEMORY_FENCE();
}

// Blocks x0s[i] of the block row from y0, in passes of up to kMostRowPass.
__attribute__((target("amx-tile,amx-int8,avx512f,avx512bw,avx512vl"))) void MakeWideRowTiles(
    const unsigned char* image, std::ptrdiff_t stride, int imageWidth, const int* x0s, int y0, int count, int h,
    const std::uint8_t* b, std::uint32_t* const* outs, unsigned char* lines, int& turn, bool& loaded, bool keep)
{
    if (!loaded) {
        LoadTileConfig(kTileConfig.bytes);
        loaded = true;
    }
    for (int c = 0; c < count;) {
        const int n = std::min(count - c, kMostRowPass);
        const unsigned char* from[kMostRowPass];
        WideMasks masks[kMostRowPass];
        for (int i = 0; i < n; ++i) {
            from[i] = image + static_cast<std::ptrdiff_t>(y0) * stride + x0s[c + i];
            masks[i] = MasksAt(imageWidth, x0s[c + i]);
        }
        switch (n) {
        case 1: WideColumnPass<1>(from[0], stride, masks[0], h, b, outs + c, NextPassLines(lines, turn)); break;
        case 2: WideRowPass<2>(from, masks, stride, h, b, outs + c, NextPassLines(lines, turn)); break;
        default: WideRowPass<kMostRowPass>(from, masks, stride, h, b, outs + c, NextPassLines(lines, turn)); break;
        }
        c += n;
    }
    if (!keep) {
        _tile_release();
        loaded = false;
    }
    TREMOVA_MEMORY_FENCE();
}

__attribute__((target("amx-tile"))) void ReleaseTiles()
{
    _tile_release();
}

#endif

}  // namespace

bool TileProducts::Fast()
{
#if TREMOVA_TILES
    return ActiveVectorLevel() == VectorLevel::Avx512 && ProcessorHas(Extension::Vbmi) && TilesPermitted();
#else
    return false;
#endif
}

TileProducts::TileProducts(const ZkImageData& image, const std::uint8_t* templ, std::ptrdiff_t templStride, int w,
                           int h)
    : m_image(image.imageData), m_stride(image.widthStep), m_imageWidth(image.width), m_imageHeight(image.height),
      m_templ(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)), m_w(w), m_h(h),
      m_cellsX(image.width - w + 1), m_cellsY(image.height - h + 1), m_blocksX(BlocksFor(m_cellsX)),
      m_blocksY(BlocksFor(m_cellsY)), m_fast(Fast()),
      m_blocks(static_cast<std::size_t>(m_blocksX) * static_cast<std::size_t>(m_blocksY), nullptr),
      m_chunkBlocks(kChunkBlocks), m_chunkUsed(m_chunkBlocks)
{
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            m_templ[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] =
                templ[r * templStride + c];
        }
    }
    if (m_fast) {
        MakeTileRows();
    }
}

TileProducts::~TileProducts()
{
    Release();
    for (std::uint32_t* chunk : m_chunks) {
        LargeBufferAllocator<std::uint32_t>().deallocate(chunk, m_chunkBlocks * kBlockSize);
    }
}

unsigned char* TileProducts::PassLines()
{
#if TREMOVA_TILES
    if (!m_passLines) {
        // Written before they are read, and made on the first wide pass: a search that makes none skips them.
        m_passLines.reset(new unsigned char[2 * kPassBytes + 63]);
        m_passLinesStart = static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(m_passLines.get()) % 64) % 64);
    }
#endif
    return m_passLines.get() + m_passLinesStart;
}

std::uint32_t* TileProducts::NewBlock()
{
    if (!m_dropped.empty()) {
        std::uint32_t* block = m_dropped.back();
        m_dropped.pop_back();
        return block;
    }
    if (m_chunkUsed == m_chunkBlocks) {
        m_chunks.push_back(LargeBufferAllocator<std::uint32_t>().allocate(m_chunkBlocks * kBlockSize));
        m_chunkUsed = 0;
    }
    return m_chunks.back() + kBlockSize * m_chunkUsed++;
}

void TileProducts::MakeTileRows()
{
    // Up to 16 pixels wide, four template rows share a multiply the other way; taller templates than
    // kMaxDirectHeight take the column tiles.
    m_paired = m_w >= kLeastPairedWidth && m_w <= kPairedWidth && m_h <= kMaxDirectHeight;
#if TREMOVA_TILES
    if (m_paired) {
        const int tiles = (m_h + 1) / 2 + (m_h + 3) / 4;
        m_directRows.assign(static_cast<std::size_t>(tiles) * 1024 + 63, 0);
        m_directStart =
            static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(m_directRows.data()) % 64) % 64);
        alignas(64) std::uint8_t padded[kMaxDirectHeight + 4][64] = {};
        for (int r = 0; r < m_h; ++r) {
            std::memcpy(padded[r], m_templ.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_w),
                        static_cast<std::size_t>(m_w));
        }
        PairedTiles(padded, m_h, m_directRows.data() + m_directStart);
        return;  // every block takes the paired multiplies
    }
#endif
    if (m_w > 16 && m_w <= 64 && m_h <= kMaxDirectHeight) {
        constexpr std::size_t kTile = 1024;
        const int groups = m_w > kDirectWidth ? (m_h + 3) / 4 : 0;
        m_directRows.assign(static_cast<std::size_t>(m_h + groups) * kTile + 63, 0);
        m_directStart = static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(m_directRows.data()) % 64) % 64);
        // Row r's tiles, one byte permute per tile row (ShiftedRowTile): built for every search, so kept cheap.
#if TREMOVA_TILES
        for (int r = 0; r < m_h; ++r) {
            ShiftedRowTile(m_templ.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_w), m_w,
                           m_directRows.data() + m_directStart + static_cast<std::size_t>(r) * kTile);
        }
#endif
        // Wider: per four template rows, byte 64 q + 4 dx + j (k = 4 q + j) holds column 64 + k % 16 - dx of
        // row 4 g + k / 16, the columns past the first 64 image bytes.
        for (int g = 0; g < groups; ++g) {
            std::uint8_t* tile = m_directRows.data() + m_directStart + static_cast<std::size_t>(m_h + g) * kTile;
            for (int k = 0; k < 64; ++k) {
                const int r = 4 * g + k / 16;
                for (int dx = 0; dx < kBlock; ++dx) {
                    const int c = 64 + k % 16 - dx;
                    if (r < m_h && c < m_w) {
                        tile[64 * (k / 4) + 4 * dx + k % 4] = m_templ[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_w) + static_cast<std::size_t>(c)];
                    }
                }
            }
        }
    }
    // Narrow templates put 2 or 4 template rows into one 64-byte row of A, so fewer multiplies run on zeros.
    m_group = m_w <= 16 ? 4 : m_w <= 32 ? 2 : 1;
    const int segment = 64 / m_group;
    m_slices = m_group == 1 ? (m_w + 63) / 64 : 1;
    m_rowBytes = 64 * static_cast<std::ptrdiff_t>(m_slices);
    if (!m_directRows.empty() && m_w <= kDirectWidth) {
        return;  // every block takes the direct multiplies
    }
    const int rows = m_h + 2 * kPad;
    // Whole cache lines per row: a tile row across two lines loads at half speed.
    m_tileRows.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_rowBytes) + 63, 0);
    m_tileRowsStart = static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(m_tileRows.data()) % 64) % 64);
    // Row p, segment i holds template row h - 1 - (p - i - kPad): A's row dy at p = span - 1 - j + dy then
    // meets image row j + i from the block's top in window row dy.
    for (int p = 0; p < rows; ++p) {
        for (int i = 0; i < m_group; ++i) {
            const int r = m_h - 1 - (p - i - kPad);
            if (r < 0 || r >= m_h) {
                continue;
            }
            for (int s = 0; s < m_slices; ++s) {
                for (int c = 0; c < segment && 64 * s + c < m_w; ++c) {
                    m_tileRows[m_tileRowsStart + static_cast<std::size_t>(p * m_rowBytes + 64 * s + i * segment + c)] =
                        m_templ[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_w) +
                                static_cast<std::size_t>(64 * s + c)];
                }
            }
        }
    }
}

const std::uint32_t* TileProducts::Block(int bx, int by)
{
    std::uint32_t*& slot = Slot(bx, by);
    if (!slot) {
        slot = NewBlock();
        MakeColumn(bx, by, 1, &slot);
    }
    return slot;
}

void TileProducts::BlocksInColumns(std::vector<std::pair<int, int>>& blocks)
{
    // Lists in block rows' order, as the foretold come, take their columns' order from one pass through
    // per-column counts, which costs less than sorting them (photo 640 x 480 with a 32-pixel template: 1-2%).
    const auto byRow = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.second < b.second; };
    if (std::is_sorted(blocks.begin(), blocks.end(), byRow)) {
        m_columnStarts.assign(static_cast<std::size_t>(m_blocksX) + 1, 0);
        for (const auto& block : blocks) {
            ++m_columnStarts[static_cast<std::size_t>(block.first) + 1];
        }
        for (std::size_t c = 1; c < m_columnStarts.size(); ++c) {
            m_columnStarts[c] += m_columnStarts[c - 1];
        }
        m_columnOrder.resize(blocks.size());
        for (const auto& block : blocks) {
            m_columnOrder[static_cast<std::size_t>(m_columnStarts[static_cast<std::size_t>(block.first)]++)] = block;
        }
        blocks.swap(m_columnOrder);
    } else {
        std::sort(blocks.begin(), blocks.end());
    }
    for (std::size_t i = 0; i < blocks.size();) {
        std::size_t j = i + 1;
        while (j < blocks.size() && blocks[j].first == blocks[i].first && blocks[j].second == blocks[j - 1].second + 1) {
            ++j;
        }
        // Lone blocks of one block row, as a rolling search's bursts hold, two at a time.
        const bool lone = j == i + 1 && (j == blocks.size() || blocks[j].first != blocks[i].first);
        if (lone && m_paired && j < blocks.size() && blocks[j].second == blocks[i].second &&
            (j + 1 == blocks.size() || blocks[j + 1].first != blocks[j].first ||
             blocks[j + 1].second != blocks[j].second + 1)) {
            const std::int32_t pair[2] = {blocks[i].first, blocks[j].first};
            BlocksInRow(blocks[i].second, pair, 2);
            i = j + 1;
            continue;
        }
        Blocks(blocks[i].first, blocks[i].second, static_cast<int>(j - i));
        i = j;
    }
}

void TileProducts::Blocks(int bx, int by0, int count)
{
    // Runs of blocks not made yet: those share each image row's B tile.
    constexpr int kMost = kLongestRun;
    int by = by0;
    while (by < by0 + count) {
        if (Slot(bx, by)) {
            ++by;
            continue;
        }
        std::uint32_t* outs[kMost];
        int n = 0;
        while (n < kMost && by + n < by0 + count && !Slot(bx, by + n)) {
            Slot(bx, by + n) = NewBlock();
            outs[n] = Slot(bx, by + n);
            ++n;
        }
        MakeColumn(bx, by, n, outs);
        by += n;
    }
}

int TileProducts::DropRowsAbove(int by)
{
    const int from = m_droppedRows;
    for (by = std::min(by, m_blocksY); m_droppedRows < by; ++m_droppedRows) {
        for (int bx = 0; bx < m_blocksX; ++bx) {
            std::uint32_t*& slot = Slot(bx, m_droppedRows);
            if (slot) {
                m_dropped.push_back(slot);
                slot = nullptr;
            }
        }
    }
    return from;
}

void TileProducts::PrefetchRowFor(int by) const
{
    const int first = std::max(by * kBlock + m_h - 1, 0);  // past the rows the row above's blocks take
    const int end = std::min(by * kBlock + kBlock - 1 + m_h, m_imageHeight);
    for (int y = first; y < end; ++y) {
        const unsigned char* row = m_image + static_cast<std::ptrdiff_t>(y) * m_stride;
        for (int x = 0; x < m_imageWidth; x += 64) {
            __builtin_prefetch(row + x, 0, 2);
        }
    }
}

void TileProducts::Hold()
{
    m_holding = true;
}

void TileProducts::Release()
{
#if TREMOVA_TILES
    if (m_tilesLoaded) {
        ReleaseTiles();
    }
#endif
    m_tilesLoaded = false;
    m_holding = false;
}

void TileProducts::UsePortable()
{
    m_fast = false;
}

void TileProducts::MakeColumn(int bx, int by, int count, std::uint32_t* const* outs)
{
    m_made += count;
#if TREMOVA_TILES
    if (m_fast) {
        const TileKernel kernel{m_image, m_stride, m_imageWidth, m_imageHeight, m_tileRows.data() + m_tileRowsStart,
                                m_rowBytes, m_slices,  m_h};
        const int x0 = bx * kBlock;
        // The paired or direct multiplies take every block of narrow templates, and of wider ones those whose
        // image rows lie whole inside the image, from the top of the column.
        const bool wide = m_w > kDirectWidth;
        int direct = m_directRows.empty() ? 0 : wide ? 0 : count;
        if (!m_directRows.empty() && wide) {
            while (direct < count && (by + direct + 1) * kBlock + m_h - 1 <= m_imageHeight) {
                ++direct;
            }
        }
        if (m_paired) {
            MakePairedTiles(m_image, m_stride, m_imageWidth, m_imageHeight, x0, by * kBlock, count, m_h,
                            m_directRows.data() + m_directStart, outs, m_tilesLoaded, m_holding);
            direct = count;
        } else if (direct > 0 && wide) {
            MakeWideDirectTiles(m_image, m_stride, m_imageWidth, x0, by * kBlock, direct, m_h,
                                m_directRows.data() + m_directStart, outs, PassLines(),
                                m_passTurn, m_tilesLoaded, m_holding || direct < count);
        } else if (direct > 0) {
            MakeDirectTiles(m_image, m_stride, m_imageWidth, m_imageHeight, x0, by * kBlock, direct, m_h,
                            m_directRows.data() + m_directStart, outs, m_tilesLoaded, m_holding || direct < count);
        }
        // A block's C tile takes the block six below once the block is done: where its windows end above
        // that block's top and one slice holds the template's width. Else six at a time.
        const bool slides = m_slices == 1 && m_h + kPad <= kBlock * kMostInColumn;
        for (int first = direct; first < count;) {
            const int n = slides ? count - first : std::min(count - first, kMostInColumn);
            const int y0 = (by + first) * kBlock;
            if (m_group == 4) {
                MakeColumnTiles<4>(kernel, x0, y0, n, outs + first, m_tilesLoaded, m_holding);
            } else if (m_group == 2) {
                MakeColumnTiles<2>(kernel, x0, y0, n, outs + first, m_tilesLoaded, m_holding);
            } else {
                MakeColumnTiles<1>(kernel, x0, y0, n, outs + first, m_tilesLoaded, m_holding);
            }
            first += n;
        }
        for (int c = 0; c < count; ++c) {
            ClearPastMatrix(bx, by + c, outs[c]);
        }
        return;
    }
#endif
    for (int c = 0; c < count; ++c) {
        MakePortable(bx, by + c, outs[c]);
    }
}

void TileProducts::ClearPastMatrix(int bx, int by, std::uint32_t* out) const
{
    // The tiles summed windows past the matrix in part.
    const int cellsX = m_cellsX - bx * kBlock;
    const int cellsY = m_cellsY - by * kBlock;
    if (cellsX < kBlock || cellsY < kBlock) {
        for (int dy = 0; dy < kBlock; ++dy) {
            for (int dx = 0; dx < kBlock; ++dx) {
                if (dx >= cellsX || dy >= cellsY) {
                    out[dy * kBlock + dx] = 0;
                }
            }
        }
    }
}

void TileProducts::BlocksInRow(int by, const std::int32_t* bxs, int n)
{
#if TREMOVA_TILES
    if (m_fast && m_paired) {
        // Two at a time: their multiplies go on side by side.
        int x0s[2];
        std::uint32_t* outs[2];
        int listed = 0;
        for (int i = 0; i <= n; ++i) {
            if (i < n) {
                std::uint32_t*& slot = Slot(bxs[i], by);
                if (!slot) {
                    slot = NewBlock();
                    x0s[listed] = bxs[i] * kBlock;
                    outs[listed++] = slot;
                }
            }
            if (listed == 2 || (i == n && listed == 1)) {
                m_made += listed;
                if (listed == 2) {
                    MakePairedRowTiles(m_image, m_stride, m_imageWidth, m_imageHeight, x0s, by * kBlock, m_h,
                                       m_directRows.data() + m_directStart, outs, m_tilesLoaded, m_holding);
                } else {
                    MakePairedTiles(m_image, m_stride, m_imageWidth, m_imageHeight, x0s[0], by * kBlock, 1, m_h,
                                    m_directRows.data() + m_directStart, outs, m_tilesLoaded, m_holding);
                }
                for (int k = 0; k < listed; ++k) {
                    ClearPastMatrix(x0s[k] / kBlock, by, outs[k]);
                }
                listed = 0;
            }
        }
        return;
    }
    // Only the wide direct multiplies share B across a row's blocks, and only B past the first level cache
    // pays for the passes' extra copies of image rows (64 x 32: 0.93 of the time one by one, 64 x 64: 0.71).
    if (m_fast && m_w > kDirectWidth && m_h >= kLeastRowPassHeight && !m_directRows.empty() &&
        (by + 1) * kBlock + m_h - 1 <= m_imageHeight) {
        for (int i = 0; i < n;) {
            int x0s[kMostRowPass];
            std::uint32_t* outs[kMostRowPass];
            int listed = 0;
            for (; i < n && listed < kMostRowPass; ++i) {
                std::uint32_t*& slot = Slot(bxs[i], by);
                if (!slot) {
                    slot = NewBlock();
                    x0s[listed] = bxs[i] * kBlock;
                    outs[listed++] = slot;
                }
            }
            if (listed == 0) {
                continue;
            }
            m_made += listed;
            MakeWideRowTiles(m_image, m_stride, m_imageWidth, x0s, by * kBlock, listed, m_h,
                             m_directRows.data() + m_directStart, outs, PassLines(),
                             m_passTurn, m_tilesLoaded, m_holding);
            for (int k = 0; k < listed; ++k) {
                ClearPastMatrix(x0s[k] / kBlock, by, outs[k]);
            }
        }
        return;
    }
#endif
    for (int i = 0; i < n; ++i) {
        Block(bxs[i], by);
    }
}

void TileProducts::MakePortable(int bx, int by, std::uint32_t* out) const
{
    for (int dy = 0; dy < kBlock; ++dy) {
        for (int dx = 0; dx < kBlock; ++dx) {
            const int x = bx * kBlock + dx;
            const int y = by * kBlock + dy;
            std::uint32_t sum = 0;
            if (x < m_cellsX && y < m_cellsY) {
                for (int r = 0; r < m_h; ++r) {
                    const unsigned char* row = m_image + (y + r) * m_stride + x;
                    const std::uint8_t* t = m_templ.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_w);
                    for (int c = 0; c < m_w; ++c) {
                        sum += static_cast<std::uint32_t>(t[c]) * row[c];
                    }
                }
            }
            out[dy * kBlock + dx] = sum;
        }
    }
}

}  // namespace tremova
