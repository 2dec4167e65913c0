/* Public C interface of tremova: finding a gray or two-level template in an image. */
#ifndef TREMOVA_H
#define TREMOVA_H

#ifdef __cplusplus
extern "C" {
#endif

/* The only symbols the library exports; everything else is hidden. */
#if defined(__GNUC__)
#define TREMOVA_API __attribute__((visibility("default")))
#else
#define TREMOVA_API
#endif

/* Image types the library accepts (the `imageType` field). */
#define RIT_BIN 1  /* two-level: one byte per pixel holding 0 or 1 */
#define RIT_GRAY 8 /* 8-bit gray: one byte per pixel */

/* The image record callers fill; the library only reads it and never keeps a pointer past a call.
 * Rows are top-down, `widthStep` bytes apart (at least `width`). Masks are records of the same kind
 * whose non-zero bytes select pixels; their type is not checked. */
typedef struct ZkImageData {
    const unsigned char* imageData; /* first byte of the top row */
    int height;
    int width;
    int widthStep;                  /* bytes per row */
    int imageType;                  /* RIT_BIN or RIT_GRAY */
} ZkImageData;
typedef const ZkImageData* ZkImage;

/* One scored template position in image pixels; each function says whether x, y is the top-left
 * corner or the centre and whether the score is raw or normalised. */
typedef struct MatchResult {
    double x;
    double y;
    double score;
} MatchResult;

/* Method codes: 1 XOR count (two-level images), 2 sum of absolute differences, 3 sum of squared
 * differences, 4 cross-correlation, 5 covariance; -1 .. -5 the normalised forms. Lower is better for
 * 1, 2, 3 and their negatives, higher for 4, 5, -4, -5.
 *
 * All functions: any thread, no state between calls. Null or malformed images, masks whose size differs
 * from the template (template mask) or the image (search mask), wrong image types and unknown method
 * codes make a function return 0 (0.0) and write nothing. A centre (cx, cy) stands for the top-left
 * corner (cx - w / 2, cy - h / 2) of a w x h template. */

/* Searches a coarse grid (steps template size x ratio) and re-scores around cells passing
 * `candidateThreshold`; returns the best cell (capacity 1) or one peak per connected region of cells
 * passing `acceptThreshold`, best first (of more than 512 regions, the 512 with the best peaks). searchMode: 0 both axes, 1 along row 0, 2 along column 0.
 * Thresholds: methods 1, 2, -1, -2 a fraction of the worst score of the full w x h template, 3 and -3 a
 * fraction of A x 65025, the others raw. Results: top-left corners; scores raw, for -1, -2, -3 divided
 * by A, A x 255, A x 65025 (A the template area). Returns the number written; -1 for methods 1, 2,
 * -1, -2 when the template is larger than the image. */
TREMOVA_API int zkMatchPattern(ZkImage pSrcImg, ZkImage pTemplateImg, ZkImage pMsk, int method, int searchMode,
                               float stepRatio, double candidateThreshold, double acceptThreshold,
                               MatchResult* pResultArray, int capacity);

/* Best template centre on a coarse grid limited by the search mask (NULL: everywhere), refined by a
 * step-halving descent; at most one result, strictly better than `threshold`. Thresholds: 1 and 2 a
 * fraction of the full w x h worst score, -1, -2, 3, -3 of zkCalcMinScore, the others raw. Scores raw,
 * for -1, -2, -3 as 1 - score / zkCalcMinScore. Returns 1 or 0; -1 when the template is larger than the
 * image. `unused1` and `unused2` are ignored. */
TREMOVA_API int zkMatchPatternE1(ZkImage pSrcImg, ZkImage pMskScene, ZkImage pTemplateImg, ZkImage pMsk,
                                 int method, int unused1, float stepRatio, double threshold, double unused2,
                                 MatchResult* pResultArray, int capacity);

/* Score of the template centred at (x, y): raw, for -1, -2, -3 divided as in zkMatchPattern. When the
 * template would leave the image: zkCalcMinScore, and 1.0 (the worst normalised score) for -1, -2, -3. */
TREMOVA_API double zkMatchSingle(ZkImage pSrcImg, int x, int y, ZkImage pTemplateImg, ZkImage pMsk, int method);

/* Best centre in the rangeWidth x rangeHeight window centred on (*x, *y), the window clamped to the
 * image. Methods 1, 2, 3 and their negatives take the threshold as a fraction of zkCalcMinScore and
 * return 1 - score / zkCalcMinScore (1 is a perfect match); the others are raw. Stores the centre in
 * *x, *y; returns 0 and leaves *x, *y when nothing is strictly better than `threshold`. */
TREMOVA_API double zkMatchSingleE1(ZkImage pSrcImg, ZkImage pMskScene, ZkImage pTemplateImg, ZkImage pMsk,
                                   int method, int* x, int* y, int rangeWidth, int rangeHeight, float stepRatio,
                                   float threshold);

/* As zkMatchSingleE1 with template centres from (left, top) to (right, bottom) inclusive. */
TREMOVA_API double zkMatchSingleE2(ZkImage pSrcImg, ZkImage pMskScene, ZkImage pTemplateImg, ZkImage pMsk,
                                   int method, int left, int top, int right, int bottom, float stepRatio,
                                   float threshold, int* x, int* y);

/* Worst score of a width x height template (area A: the mask's non-zero bytes, or width x height):
 * method 1 max(A, 1); 2 A x 255; 3 and -3 A x 65025 (A below 1 counts as 1); other codes 0. */
TREMOVA_API double zkCalcMinScore(int width, int height, ZkImage pMsk, int method);

#ifdef __cplusplus
}
#endif

#endif
