// Bitmap files byte for byte and through real readers; thumbnails.
#include "BitmapFile.h"
#include "TestFolder.h"
#include "Thumbnail.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets ImagePtr free images through zkDestroyImage, including when an ASSERT leaves the test
// early.
struct ImageDeleter {
    void operator()(ZkImageRec* image) const { zkDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<ZkImageRec, ImageDeleter>;

// Reads a little-endian 32-bit value at byte `at`; for example, bytes 4E 00 00 00 give 78. The top
// byte is widened to uint32 before its shift by 24, so a byte of 0x80 or more is not shifted into
// the sign bit of an int.
std::uint32_t U32(const QByteArray& b, int at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8
           | static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// Returns the description printed by `file -b`, or an empty string if the tool does not finish
// within 10 s.
QString FileType(const QString& path)
{
    QProcess file;
    file.start("file", {"-b", path});
    if (!file.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(file.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(BitmapFile, ColourImageByteForByte)
{
    TestFolder folder;
    ImagePtr image(zkCreateImage(RIT_RGB, 3, 2));
    std::uint8_t* px = zkiGetData(image.get());
    const int stride = zkiGetWidthStep(image.get());  // 12: 9 pixel bytes and 3 of padding
    px[0] = 1; px[1] = 2; px[2] = 3;                  // top-left B, G, R
    // Offset stride + 8 is the third byte of the third pixel in the second row, the red of the
    // bottom-right pixel.
    px[stride + 8] = 9;                               // bottom-right R
    const QString path = folder.Path("tmp/a.bmp");
    ASSERT_TRUE(WriteBitmapFile(image.get(), path));

    const QByteArray b = folder.Read("tmp/a.bmp");
    // A 14-byte file header, a 40-byte info header and two rows of 12 bytes each: 3 pixels × 3
    // bytes = 9, padded to a multiple of 4.
    ASSERT_EQ(b.size(), 14 + 40 + 24);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    struct Field { int offset; std::uint32_t value; };
    // Pairs of byte offset and expected value: file size 78, reserved 0, pixel data at 54, info
    // header size 40, width 3, a positive height of 2 (rows stored bottom-up), compression 0,
    // image size 24 and zero for the fields at offsets 38 and 46.
    for (const Field& f : {Field{2, 78}, Field{6, 0}, Field{10, 54}, Field{14, 40}, Field{18, 3}, Field{22, 2},
                           Field{30, 0}, Field{34, 24}, Field{38, 0}, Field{46, 0}})
        EXPECT_EQ(U32(b, f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(b[26], 1);   // planes
    EXPECT_EQ(b[28], 24);  // bit count
    // rows bottom-up: the file's first row is the image's bottom row
    EXPECT_EQ(b.mid(54, 12), QByteArray("\0\0\0\0\0\0\0\0\x09\0\0\0", 12));
    EXPECT_EQ(b.mid(66, 12), QByteArray("\x01\x02\x03\0\0\0\0\0\0\0\0\0", 12));

    EXPECT_EQ(FileType(path).left(30), QStringLiteral("PC bitmap, Windows 3.x format,"));
    const QImage read(path);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(3, 2));
    // The B, G, R bytes 1, 2, 3 read back as red 3, green 2, blue 1.
    EXPECT_EQ(read.pixel(0, 0), qRgb(3, 2, 1));
    EXPECT_EQ(read.pixel(2, 1), qRgb(9, 0, 0));
}

TEST(BitmapFile, GreyImagesCarryA256EntryColourTable)
{
    TestFolder folder;
    ImagePtr image(zkCreateImage(RIT_GRAY, 5, 3));
    zkiGetData(image.get())[4] = 200;
    ASSERT_TRUE(WriteBitmapFile(image.get(), folder.Path("g.bmp")));
    const QByteArray b = folder.Read("g.bmp");
    // Headers, then 256 table entries of 4 bytes, then three rows of 5 one-byte pixels, each
    // padded to 8 bytes.
    ASSERT_EQ(b.size(), 14 + 40 + 1024 + 3 * 8);
    EXPECT_EQ(U32(b, 10), 14u + 40 + 1024);
    // Table entry 200 is the grey of that level: blue, green and red all 0xC8, with a zero fourth
    // byte.
    EXPECT_EQ(U32(b, 54 + 4 * 200), 0x00C8C8C8u);
    const QImage read(folder.Path("g.bmp"));
    EXPECT_EQ(read.pixel(4, 0), qRgb(200, 200, 200));
    EXPECT_EQ(read.pixel(0, 2), qRgb(0, 0, 0));
}

TEST(BitmapFile, RefusesWhatItCannotWrite)
{
    TestFolder folder;
    ImagePtr image(zkCreateImage(RIT_RGB, 2, 2));
    EXPECT_FALSE(WriteBitmapFile(nullptr, folder.Path("n.bmp")));
    // A missing folder makes the write fail without creating the folder, and neither call leaves
    // n.bmp behind.
    EXPECT_FALSE(WriteBitmapFile(image.get(), folder.Path("no/such/folder/n.bmp")));
    EXPECT_FALSE(folder.Exists("n.bmp"));
}

TEST(Thumbnail, FitsIntoTheStripRectanglePlusOne)
{
    struct Case { int type, width, height, thumbWidth, thumbHeight; };
    // The expected sizes are the source scaled to fit 160×120 with its aspect kept, plus one in
    // each direction: 640×480 scales by 1/4 to 160×120, giving 161×121, and 320×480 scales to
    // 80×120, giving 81×121.
    for (const Case& c : {Case{RIT_RGB, 640, 480, 161, 121}, Case{RIT_GRAY, 1000, 100, 161, 17},
                          Case{RIT_RGBA, 30, 120, 31, 121}, Case{RIT_BIN, 320, 480, 81, 121}}) {
        ImagePtr source(zkCreateImage(c.type, c.width, c.height));
        ImagePtr thumb(CreateThumbnail(source.get()));
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(zkiGetImageType(thumb.get()), c.type);
        EXPECT_EQ(zkiGetWidth(thumb.get()), c.thumbWidth) << c.width << "x" << c.height;
        EXPECT_EQ(zkiGetHeight(thumb.get()), c.thumbHeight) << c.width << "x" << c.height;
    }
    EXPECT_EQ(CreateThumbnail(nullptr), nullptr);
}

TEST(Thumbnail, KeepsTheContent)
{
    ImagePtr source(zkCreateImage(RIT_GRAY, 640, 480));
    for (int y = 0; y < 480; ++y)
        std::fill_n(zkiGetData(source.get()) + y * zkiGetWidthStep(source.get()), 320, 255);  // left half white
    ImagePtr thumb(CreateThumbnail(source.get()));
    // Row 60 of the thumbnail; column 10 lies inside the white left half and column 150 inside the
    // black right half.
    const std::uint8_t* row = zkiGetData(thumb.get()) + 60 * zkiGetWidthStep(thumb.get());
    EXPECT_EQ(row[10], 255);
    EXPECT_EQ(row[150], 0);
}
