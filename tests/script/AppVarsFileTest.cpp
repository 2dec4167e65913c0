// appvars.zoldb on disk: the new file's layout, exclusive open, in-place save, corrupt files.
#include "CAppVarsManager.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file is this 24-byte header followed by 592-byte records. The default 187 records give 24 +
// 187 × 592 = 110728 bytes.
constexpr std::size_t kHeader = 24;
constexpr std::size_t kRecord = 592;

std::int32_t I32(const std::vector<unsigned char>& b, std::size_t at)
{
    // Reads little-endian. The top byte goes through uint32 so that shifting it by 24 cannot
    // overflow int. Bytes BB 00 00 00 read as 187.
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void PutI32(std::vector<unsigned char>& b, std::size_t at, std::int32_t v)
{
    // Writes the two's-complement bits little-endian, so -1 becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Index of the record of (category, name, index) in a file image; -1 when absent.
int RecordOf(const std::vector<unsigned char>& b, int category, const char* name, int index)
{
    // Only whole records are scanned, so a cut last record is ignored. The category sits at offset
    // 0, the 12-byte name at 4 and the index at 16. strncmp over 12 bytes also matches names that
    // fill the field without a NUL.
    for (std::size_t i = 0; kHeader + (i + 1) * kRecord <= b.size(); ++i) {
        const std::size_t at = kHeader + i * kRecord;
        if (I32(b, at) == category && I32(b, at + 16) == index &&
            std::strncmp(reinterpret_cast<const char*>(&b[at + 4]), name, 12) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

class AppVarsFile : public ::testing::Test {
protected:
    ScratchDir dir;
    // path is built from dir, so dir must stay declared first.
    std::string path = dir.File("appvars.zoldb");

    std::vector<unsigned char> NewFile()
    {
        // Opening a missing file creates it with the default layout, and the bytes are read after
        // Close.
        CAppVarsManager store;
        EXPECT_TRUE(store.Open(path, 0));
        store.Close();
        return ReadBytes(path);
    }
};

TEST_F(AppVarsFile, NewFileHasTheDefaultLayout)
{
    const std::vector<unsigned char> bytes = NewFile();
    ASSERT_EQ(bytes.size(), 110728u);
    // Offset 16 holds the record count, which is checked against 187 here and damaged as such
    // below.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "01.00.1121\0", 11));
    EXPECT_EQ(I32(bytes, 12), 6);
    EXPECT_EQ(I32(bytes, 16), 187);
    EXPECT_EQ(I32(bytes, 20), 63);

    // First record: n[1] of category 0, real, output and display flags, GBK display name.
    const std::string display = TextCodec::Utf8ToGbk("数值1");
    EXPECT_EQ(I32(bytes, kHeader + 0), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[kHeader + 4]), "n");
    // The stored index is zero-based: n[1] is kept as index 0. Likewise FindByProgramName("c", 0)
    // below means c[1].
    EXPECT_EQ(I32(bytes, kHeader + 16), 0);
    EXPECT_EQ(0, std::memcmp(&bytes[kHeader + 20], display.c_str(), display.size() + 1));
    EXPECT_EQ(I32(bytes, kHeader + 52), 1);
    EXPECT_EQ(I32(bytes, kHeader + 56), 0);
    EXPECT_EQ(I32(bytes, kHeader + 60), 1);
    EXPECT_EQ(I32(bytes, kHeader + 64), 2);
    // The interleaved order of category 1: good, ng, n[0], t[0], n[1] ...
    EXPECT_EQ(RecordOf(bytes, 1, "good", -1), 32);
    EXPECT_EQ(RecordOf(bytes, 1, "ng", -1), 33);
    EXPECT_EQ(RecordOf(bytes, 1, "n", 0), 34);
    EXPECT_EQ(RecordOf(bytes, 1, "t", 0), 35);
    EXPECT_EQ(RecordOf(bytes, 1, "n", 1), 36);
}

TEST_F(AppVarsFile, EachCategoryLoadsItsVariables)
{
    struct Case {
        int category;
        int count;
        const char* first;
        const char* last;
    };
    // The per-category counts add up to 187, and category -1 opens all of them. GetAt one past the
    // end gives null.
    const Case cases[] = {{0, 32, "n[1]", "n[32]"},   {1, 32, "good", "t[15]"}, {2, 30, "c[1]", "df[10]"},
                          {3, 30, "w[1]", "uj[6]"},   {4, 32, "sn[1]", "y[8]"}, {5, 31, "result", "oy[6]"},
                          {-1, 187, "n[1]", "oy[6]"}};
    for (const Case& c : cases) {
        CAppVarsManager store;
        ASSERT_TRUE(store.Open(path, c.category)) << c.category;
        EXPECT_EQ(store.GetCategory(), c.category);
        ASSERT_EQ(store.GetCount(), c.count) << c.category;
        EXPECT_EQ(CAppVarsManager::GetProgramName(store.GetAt(0)), c.first);
        EXPECT_EQ(CAppVarsManager::GetProgramName(store.GetAt(c.count - 1)), c.last);
        EXPECT_EQ(store.GetAt(c.count), nullptr);
    }
}

TEST_F(AppVarsFile, SecondOpenFailsWhileTheFirstHoldsTheFile)
{
    CAppVarsManager first;
    ASSERT_TRUE(first.Open(path, 2));
    CAppVarsManager second;
    // A refused second open leaves the store closed with category -1.
    EXPECT_FALSE(second.Open(path, 2));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetCategory(), -1);
    first.Close();
    EXPECT_TRUE(second.Open(path, 2));
}

TEST_F(AppVarsFile, OpenFailsWithoutAFolderAndLeavesNothing)
{
    CAppVarsManager store;
    // Open fails when the folder is missing and does not create the folder.
    EXPECT_FALSE(store.Open(dir.File("missing/appvars.zoldb"), 0));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST_F(AppVarsFile, FailedCreationLeavesNoPartialFile)
{
    // A child process whose file size limit stops the write half way through the new file.
    const int result = RunWithFileSizeLimit(4096, [&] {
        CAppVarsManager store;
        const bool opened = store.Open(path, 0);
        return opened ? 1 : std::filesystem::exists(path) ? 2 : 0;
    });
    EXPECT_EQ(result, 0) << "1: opened anyway, 2: a partial file was left";
    // Not even a temporary file may remain.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "temporary file left behind";
}

TEST_F(AppVarsFile, SaveRewritesOnlyTheChangedRecordAndKeepsReservedBytes)
{
    std::vector<unsigned char> original = NewFile();
    const int c1 = RecordOf(original, 2, "c", 0);
    const int t1 = RecordOf(original, 1, "t", 0);
    ASSERT_GE(c1, 0);
    // Reserved bytes of c[1] and the value field of the text t[1] carry bytes memory never models.
    const std::size_t c1At = kHeader + static_cast<std::size_t>(c1) * kRecord;
    const std::size_t t1At = kHeader + static_cast<std::size_t>(t1) * kRecord;
    // Bytes 68 to 71 of c[1] are reserved, and bytes 72 to 79 of the text t[1] are its unused
    // value field. Both get marker values that Save must keep.
    for (std::size_t i = 0; i < 4; ++i) original[c1At + 68 + i] = static_cast<unsigned char>(0xA0 + i);
    for (std::size_t i = 0; i < 8; ++i) original[t1At + 72 + i] = static_cast<unsigned char>(0x11 * (i + 1));
    WriteBytes(path, original);

    {
        CAppVarsManager store;
        ASSERT_TRUE(store.Open(path, 2));
        ASSERT_TRUE(store.SetInt(store.FindByProgramName("c", 0), 7));
        ASSERT_TRUE(store.Save());
    }
    std::vector<unsigned char> saved = ReadBytes(path);
    ASSERT_EQ(saved.size(), original.size());
    // The value field starts at offset 72.
    EXPECT_EQ(I32(saved, c1At + 72), 7);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(saved[c1At + 68 + i], 0xA0 + i);
    // 7 is written little-endian, so its upper three bytes are zero. Restoring byte 72 alone means
    // any other changed byte fails the comparison.
    saved[c1At + 72] = original[c1At + 72];
    EXPECT_TRUE(saved == original) << "bytes outside c[1]'s value changed";

    {
        CAppVarsManager store;
        ASSERT_TRUE(store.Open(path, 1));
        store.SetFromText(store.FindByProgramName("t", 0), "标签");
        ASSERT_TRUE(store.Save());
    }
    saved = ReadBytes(path);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(saved[t1At + 72 + i], 0x11 * (i + 1)) << "text value field";
    const std::string gbk = TextCodec::Utf8ToGbk("标签");
    // The text field starts at offset 80 and is written as GBK with its NUL, after the value
    // field, which it leaves alone.
    EXPECT_EQ(0, std::memcmp(&saved[t1At + 80], gbk.c_str(), gbk.size() + 1));
}

TEST_F(AppVarsFile, TextOf511CharactersSurvivesSaveAndLoad)
{
    // The text field is 512 bytes, so 511 characters plus a NUL is the most it holds.
    const std::string longest(511, 'x');
    {
        CAppVarsManager store;
        ASSERT_TRUE(store.Open(path, 4));
        __avm_field_* dt = store.FindByProgramName("dt", 2);
        store.SetFromText(dt, longest);
        EXPECT_EQ(store.GetText(dt), longest);
        store.SetFromText(store.FindByProgramName("dt", 3), std::string(512, 'y'));
        // A 512-character text does not fit, and the field reads back empty.
        EXPECT_EQ(store.GetText(store.FindByProgramName("dt", 3)), "");
        ASSERT_TRUE(store.Save());
    }
    CAppVarsManager store;
    ASSERT_TRUE(store.Open(path, 4));
    EXPECT_EQ(store.GetValueText("dt", 2), longest);
    EXPECT_EQ(store.GetValueText("dt", 3), "");
}

TEST_F(AppVarsFile, CorruptFilesFailToOpenAndStayUnchanged)
{
    const std::vector<unsigned char> good = NewFile();
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // Each damage is applied to a copy of the good image. The short header keeps 23 of the 24
    // bytes. The huge count times 592 goes past 32 bits, so the size check must hold without
    // overflowing.
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"short header", [](auto& b) { b.erase(b.begin() + 23, b.end()); }},
        {"other version", [](auto& b) { b[9] = '2'; }},
        {"first constant", [](auto& b) { PutI32(b, 12, 7); }},
        {"second constant", [](auto& b) { PutI32(b, 20, 64); }},
        {"count beyond the records", [](auto& b) { PutI32(b, 16, 188); }},
        {"negative count", [](auto& b) { PutI32(b, 16, -1); }},
        {"huge count", [](auto& b) { PutI32(b, 16, 0x7fffffff); }},
        {"last record cut", [](auto& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        WriteBytes(path, bytes);
        CAppVarsManager store;
        // Opening with -1 reads every category. Each damage must make the open fail, leave the
        // count at 0 and leave the file byte for byte as written.
        EXPECT_FALSE(store.Open(path, -1)) << c.what;
        EXPECT_EQ(store.GetCount(), 0) << c.what;
        EXPECT_TRUE(ReadBytes(path) == bytes) << c.what << ": the file was repaired or rewritten";
    }
}

TEST_F(AppVarsFile, FixedFieldsWithoutTerminatorAreReadWithinTheirBounds)
{
    std::vector<unsigned char> bytes = NewFile();
    // The offsets are taken before the names are overwritten, because RecordOf finds records by
    // name.
    const std::size_t t1 = kHeader + static_cast<std::size_t>(RecordOf(bytes, 1, "t", 0)) * kRecord;
    const std::size_t t2 = kHeader + static_cast<std::size_t>(RecordOf(bytes, 1, "t", 1)) * kRecord;
    std::memset(&bytes[t1 + 4], 'A', 12);    // program name without NUL
    std::memset(&bytes[t1 + 20], 'B', 32);   // display name without NUL
    // 512 bytes fill the text field to its end, leaving no room for a NUL.
    std::memset(&bytes[t1 + 80], 'C', 512);  // text without NUL: 512 characters, too long
    // 511 bytes leave the field's last byte as the new file wrote it, and the read-back expects
    // that byte to end the text.
    std::memset(&bytes[t2 + 80], 'D', 511);  // the longest text that fits
    WriteBytes(path, bytes);

    CAppVarsManager store;
    ASSERT_TRUE(store.Open(path, 1));
    // In category 1's order of good, ng, n[1] and t[1], record 3 is t[1].
    const __avm_field_* f = store.GetAt(3);
    // The names read back at the full field widths of 12 and 32 characters, without running into
    // the next field.
    EXPECT_EQ(f->name, std::string(12, 'A'));
    EXPECT_EQ(f->displayName, std::string(32, 'B'));
    EXPECT_EQ(f->text, "");
    // Index 1 is t[2], the field filled with 511 'D' characters.
    EXPECT_EQ(store.GetValueText("t", 1), std::string(511, 'D'));
}

}  // namespace
