// The tagged stream: round trips and the handling of short, corrupt and hostile input.
#include "CDiskHelper.h"
#include "ZkFileStream.h"
#include "ZkStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One object holding every kind of value.
ZkMemoryStream WriteSample()
{
    // The values are written in a fixed order, and ReadSample must read them back in the same
    // order because each read expects one particular kind of value next (see the int-after-double
    // case below).
    ZkMemoryStream s;
    ZkImage image = zkCreateImage(RIT_RGB, 5, 3);
    // A single marked byte at offset 7 lets the reader confirm that pixel data survived the round
    // trip, and not just the image's size.
    zkiGetData(image)[7] = 200;
    const double block[2] = {1.5, -2.25};
    // The same tag 609 opens and closes the object, and ReadSample expects that exact tag at both
    // ends.
    EXPECT_TRUE(CDiskHelper::BEGIN_OBJ_OUT(&s, 609));
    EXPECT_TRUE(CDiskHelper::Write(&s, -7));
    EXPECT_TRUE(CDiskHelper::Write(&s, 3.25));
    EXPECT_TRUE(CDiskHelper::Write(&s, "视场 sight"));
    EXPECT_TRUE(CDiskHelper::Write(&s, block, sizeof block));
    EXPECT_TRUE(CDiskHelper::EncodeImage(&s, image, 13));
    EXPECT_TRUE(CDiskHelper::END_OBJ_OUT(&s, 609));
    zkDestroyImage(image);
    return s;
}

// Reads the sample back; false at the first failing call.
bool ReadSample(ZkStream* s)
{
    int i = 0;
    double d = 0, block[2] = {};
    char text[64];
    // The target starts as a 1x1 gray image, so the checks below prove that DecodeImage replaced
    // its type, width and data with what the stream holds.
    ZkImage image = zkCreateImage(RIT_GRAY, 1, 1);
    // The && chain stops at the first failing call, so no later read runs after a failure; the
    // truncation test relies on this to get a plain false.
    const bool ok = CDiskHelper::BEGIN_OBJ_IN(s, 609) && CDiskHelper::Read(s, &i) && CDiskHelper::Read(s, &d) &&
                    CDiskHelper::Read(s, text, sizeof text) && CDiskHelper::ReadBlock(s, block, sizeof block) &&
                    CDiskHelper::DecodeImage(s, image) && CDiskHelper::END_OBJ_IN(s, 609);
    if (ok) {
        EXPECT_EQ(i, -7);
        EXPECT_EQ(d, 3.25);
        EXPECT_STREQ(text, "视场 sight");
        EXPECT_EQ(block[1], -2.25);
        EXPECT_EQ(zkiGetImageType(image), RIT_RGB);
        EXPECT_EQ(zkiGetWidth(image), 5);
        EXPECT_EQ(zkiGetData(image)[7], 200);
    }
    zkDestroyImage(image);
    return ok;
}

}  // namespace

TEST(DiskHelper, EveryValueKindRoundTrips)
{
    ZkMemoryStream s = WriteSample();
    unsigned tag = 0;
    // PICK_OBJ_TAG must only peek, because ReadSample then calls BEGIN_OBJ_IN, which needs the
    // same tag still in the stream.
    ASSERT_TRUE(CDiskHelper::PICK_OBJ_TAG(&s, &tag));
    EXPECT_EQ(tag, 609u);
    EXPECT_TRUE(ReadSample(&s));
    // Zero remaining bytes means the reader consumed exactly what the writer produced.
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(DiskHelper, EveryTruncationFailsWithoutOverRead)
{
    const std::vector<std::uint8_t> full = WriteSample().Bytes();
    // Every prefix from empty up to one byte short of the whole sample is tried, so cuts at and
    // between every field boundary are covered; the full length is left out because it would
    // succeed.
    for (std::size_t n = 0; n < full.size(); ++n) {
        ZkMemoryStream cut(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
        EXPECT_FALSE(ReadSample(&cut)) << "truncated at " << n;
    }
}

TEST(DiskHelper, HostileLengthsAndMismatchesAreRefused)
{
    // a string claiming 4 GB in a 10-byte stream
    ZkMemoryStream huge({'S', 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e'});
    std::string text;
    // The claimed length is far above the 1 << 30 limit and above the five payload bytes, so the
    // read must be refused.
    EXPECT_FALSE(CDiskHelper::Read(&huge, &text, 1u << 30));
    // All 10 bytes, the leading kind byte included, must still remain after the refusal.
    EXPECT_EQ(huge.Remaining(), 10u) << "a refused value consumes nothing";

    // a string longer than the buffer
    ZkMemoryStream longText;
    CDiskHelper::Write(&longText, "abcdef");
    char small[4];
    // Six characters plus a terminator cannot fit in four bytes, so the read must fail instead of
    // truncating.
    EXPECT_FALSE(CDiskHelper::Read(&longText, small, sizeof small));

    // an image whose size cannot be in the stream
    ZkMemoryStream bigImage({'M', 24, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0});
    ZkImage image = zkCreateImage(RIT_GRAY, 2, 2);
    EXPECT_FALSE(CDiskHelper::DecodeImage(&bigImage, image));
    // A width of 2 is the original value, which shows the size was rejected before the target was
    // touched.
    EXPECT_EQ(zkiGetWidth(image), 2) << "the target image is left unchanged";
    zkDestroyImage(image);

    // wrong tag, wrong value kind, block of another size
    ZkMemoryStream s;
    CDiskHelper::BEGIN_OBJ_OUT(&s, 5);
    CDiskHelper::Write(&s, 1.0);
    // A tag mismatch must not consume the tag, since the next BEGIN_OBJ_IN with the right tag
    // succeeds on the same stream.
    EXPECT_FALSE(CDiskHelper::BEGIN_OBJ_IN(&s, 6));
    EXPECT_TRUE(CDiskHelper::BEGIN_OBJ_IN(&s, 5));
    int i = 0;
    // The next value is a double, so reading it as an int fails.
    EXPECT_FALSE(CDiskHelper::Read(&s, &i));
    double block[3];
    ZkMemoryStream b;
    CDiskHelper::Write(&b, block, 16);
    // The block holds 16 bytes and the buffer is 24 bytes; the read fails even though the block
    // would fit, so the sizes must match exactly.
    EXPECT_FALSE(CDiskHelper::ReadBlock(&b, block, sizeof block));
    // A null stream yields false.
    EXPECT_FALSE(CDiskHelper::Read(nullptr, &i));
}

TEST(DiskHelper, WritesFailWhenTheStreamIsFull)
{
    ZkMemoryStream s;
    // Eight bytes leave room for one tagged int but not a second, so the second write must report
    // failure.
    s.SetWriteLimit(8);
    EXPECT_TRUE(CDiskHelper::Write(&s, 1));
    EXPECT_FALSE(CDiskHelper::Write(&s, 2));
}

TEST(FileStream, CommitWritesWholeAndFailuresLeaveTheOldFile)
{
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/zkfilestream.ybx";
    {
        // The path receives the written body only when Commit is called.
        auto out = ZkFileStream::CreateWrite(path);
        CDiskHelper::BEGIN_OBJ_OUT(out.get(), 609);
        CDiskHelper::Write(out.get(), "sight1");
        CDiskHelper::END_OBJ_OUT(out.get(), 609);
        ASSERT_TRUE(out->Commit());
    }
    {
        // Destroying a writer that was never committed must leave the earlier committed file as it
        // was.
        auto abandoned = ZkFileStream::CreateWrite(path);
        CDiskHelper::Write(abandoned.get(), 99);  // never committed: the file keeps its body
    }
    auto in = ZkFileStream::OpenRead(path);
    ASSERT_NE(in, nullptr);
    char name[16];
    EXPECT_TRUE(CDiskHelper::BEGIN_OBJ_IN(in.get(), 609));
    EXPECT_TRUE(CDiskHelper::Read(in.get(), name, sizeof name));
    EXPECT_STREQ(name, "sight1");
    EXPECT_FALSE(in->WriteBytes("x", 1)) << "a reading stream does not write";
    // A size limit of 4 bytes is below this file's size, so OpenRead returns null.
    EXPECT_EQ(ZkFileStream::OpenRead(path, 4), nullptr) << "larger than allowed";
    EXPECT_EQ(ZkFileStream::OpenRead(dir + "/no-such-file"), nullptr);
    auto nowhere = ZkFileStream::CreateWrite(dir + "/no-such-dir/x.ybx");
    // A missing parent folder does not stop CreateWrite; the failure only shows when Commit is
    // called.
    EXPECT_FALSE(nowhere->Commit());
    std::remove(path.c_str());
}
