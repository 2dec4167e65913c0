// Image files: every format round trips, and bad paths or files fail without leftovers.
#include "ZkImageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Round-trips images through each file format and checks that bad paths, files and arguments give
// a null image or 0 and leave no file behind. TempDir gives each test its own directory and
// deletes it afterwards, Pattern fills an image with a byte ramp, and SamePixels compares visible
// pixel bytes within a tolerance. Each test destroys every image it creates or loads.
struct TempDir {
    // The seed and test name make the directory unique per test, so a file left by one test cannot
    // show up in another's directory listing.
    TempDir() : path(fs::temp_directory_path() / ("zkimg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
    fs::path path;
};

ZkImage Pattern(int type)
{
    ZkImage image = zkCreateImage(type, 7, 5);
    std::uint8_t* d = zkiGetData(image);
    // Every byte zkiGetSize reports gets i·37 truncated to a byte, so neighbouring bytes differ.
    for (std::size_t i = 0; i < zkiGetSize(image); ++i)
        d[i] = static_cast<std::uint8_t>(i * 37);
    return image;
}

bool SamePixels(ZkImage a, ZkImage b, int tolerance)
{
    if (zkiGetWidth(a) != zkiGetWidth(b) || zkiGetHeight(a) != zkiGetHeight(b) || zkiGetImageType(a) != zkiGetImageType(b))
        return false;
    // Only width × bytes-per-pixel bytes of each row are compared, skipping whatever lies up to
    // zkiGetWidthStep; types other than RGB count one byte per pixel.
    const int rowBytes = zkiGetWidth(a) * (zkiGetImageType(a) == RIT_RGB ? 3 : 1);
    for (int y = 0; y < zkiGetHeight(a); ++y)
        for (int x = 0; x < rowBytes; ++x)
            if (std::abs(zkiGetData(a)[y * zkiGetWidthStep(a) + x] - zkiGetData(b)[y * zkiGetWidthStep(b) + x]) > tolerance)
                return false;
    return true;
}

}  // namespace

TEST(ImageFile, LosslessFormatsRoundTripExactly)
{
    TempDir dir;
    for (int type : {RIT_GRAY, RIT_RGB}) {
        ZkImage image = Pattern(type);
        // The upper-case TIFF name checks that the extension is matched regardless of case.
        for (const char* name : {"a.bmp", "a.png", "a.tif", "A.TIFF"}) {
            const std::string path = dir.File(name);
            ASSERT_EQ(zkSaveImage(image, path.c_str()), 1) << name;
            ZkImage back = zkLoadImage(path.c_str());
            ASSERT_NE(back, nullptr) << name;
            EXPECT_TRUE(SamePixels(image, back, 0)) << name << " type " << type;
            zkDestroyImage(back);
        }
        zkDestroyImage(image);
    }
}

TEST(ImageFile, JpegKeepsSizeAndTypeAndTwoLevelSavesAsGrey)
{
    TempDir dir;
    ZkImage image = zkCreateImage(RIT_RGB, 16, 16);
    const std::string jpg = dir.File("a.jpg");
    ASSERT_EQ(zkSaveImage(image, jpg.c_str()), 1);
    ZkImage back = zkLoadImage(jpg.c_str());
    ASSERT_NE(back, nullptr);
    // JPEG is lossy, so the all-zero image only has to come back within 8 levels per byte.
    EXPECT_TRUE(SamePixels(image, back, 8));
    zkDestroyImage(back);
    zkDestroyImage(image);

    ZkImage bin = zkCreateImage(RIT_BIN, 4, 4);
    zkiGetData(bin)[0] = 1;
    const std::string png = dir.File("bin.png");
    ASSERT_EQ(zkSaveImage(bin, png.c_str()), 1);
    ZkImage grey = zkLoadImage(png.c_str());
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(zkiGetImageType(grey), RIT_GRAY);
    // The two-level value 1 is written as grey and reads back as 255.
    EXPECT_EQ(zkiGetData(grey)[0], 255);
    zkDestroyImage(grey);
    zkDestroyImage(bin);
}

TEST(ImageFile, FormatHintOverridesTheExtension)
{
    TempDir dir;
    ZkImage image = Pattern(RIT_RGB);
    const std::string thumb = dir.File("__sight1_42.bm_");
    // The hint "bmp" picks the format although the name ends in .bm_; the file's first two bytes,
    // the BMP signature, confirm it.
    ASSERT_EQ(zkSaveImage(image, thumb.c_str(), "bmp", 0), 1);
    std::ifstream in(thumb, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    ZkImage back = zkLoadImage(thumb.c_str(), "bmp", 0);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(image, back, 0));
    zkDestroyImage(back);
    zkDestroyImage(image);
}

TEST(ImageFile, BadInputFailsCleanly)
{
    TempDir dir;
    EXPECT_EQ(zkLoadImage(dir.File("missing.png").c_str()), nullptr);
    EXPECT_EQ(zkLoadImage(nullptr), nullptr);
    const std::string junk = dir.File("junk.png");
    std::ofstream(junk) << "not an image at all";
    EXPECT_EQ(zkLoadImage(junk.c_str()), nullptr);

    ZkImage image = Pattern(RIT_GRAY);
    EXPECT_EQ(zkSaveImage(image, dir.File("a.xyz").c_str()), 0) << "unknown extension";
    EXPECT_EQ(zkSaveImage(image, dir.File("no-such-dir/a.png").c_str()), 0);
    EXPECT_EQ(zkSaveImage(nullptr, dir.File("n.png").c_str()), 0);
    // After the three failed saves, the junk file written above must be the only entry.
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename(), "junk.png") << "no half-written file is left";

    ZkImage into = zkCreateImage(RIT_RGB, 2, 2);
    // A failed load into an existing image leaves it untouched, still 2 pixels wide.
    EXPECT_EQ(zkLoadImageInto(junk.c_str(), into), 0);
    EXPECT_EQ(zkiGetWidth(into), 2);
    zkDestroyImage(into);
    zkDestroyImage(image);
}
