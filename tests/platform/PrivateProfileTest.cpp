// The private-profile functions over small fixture files: reads, in-place writes, creation.
#include "PrivateProfile.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <fstream>
#include <thread>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Each test works in a fresh directory from mkdtemp; the profile file in it does not exist until a
// test writes it, and TearDown removes the whole directory.
class PrivateProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/profiletestXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_file = m_dir + "/plorin.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    void WriteFixture(const std::string& bytes)
    {
        // Binary mode, so the fixture's \r\n and GBK bytes reach the file exactly as written.
        std::ofstream(m_file, std::ios::binary) << bytes;
    }
    std::string Contents() const
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The buffer is one byte longer than `size` and prefilled with 'X', so the check below shows
    // that the function puts a terminator right after the n bytes it reports.
    std::string Text(const char* section, const char* key, const char* def, unsigned size = 256)
    {
        std::string buffer(size + 1, 'X');
        const auto n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, m_file.c_str());
        EXPECT_EQ(buffer[n], '\0');
        return buffer.substr(0, n);
    }
    int Int(const char* section, const char* key, int def)
    {
        return GetPrivateProfileIntA(section, key, def, m_file.c_str());
    }

    std::string m_dir;
    std::string m_file;
};

// CRLF endings, a comment line, a number followed by letters, a key padded with spaces and holding
// an empty value, a blank line between sections and a lower-case section name.
const char* const kFixture =
    "; settings\r\n"
    "[COMMON]\r\n"
    "max_image_count=12abc\r\n"
    "  log_image_path =  \r\n"
    "Version = 2.5 \r\n"
    "neg=-7\r\n"
    "word=abc\r\n"
    "\r\n"
    "[sight]\r\n"
    "trigger_type=2\r\n";

}  // namespace

TEST_F(PrivateProfile, ReadsKeysByTheProfileRules)
{
    WriteFixture(kFixture);
    struct IntCase { const char* section; const char* key; int def; int expected; };
    // Leading digits count (12abc gives 12), text with no digits gives 0, an empty value or a
    // missing key or section gives the default, and names match in any case.
    for (const IntCase& c : {IntCase{"COMMON", "max_image_count", -1, 12},   // leading integer
                             IntCase{"COMMON", "neg", 0, -7},
                             IntCase{"COMMON", "word", 5, 0},                 // no number: 0
                             IntCase{"COMMON", "log_image_path", 5, 5},       // present but empty
                             IntCase{"COMMON", "missing", 42, 42},
                             IntCase{"SIGHT", "TRIGGER_TYPE", 0, 2},          // names ignore case
                             IntCase{"MVOP", "trigger_type", 9, 9}})
        EXPECT_EQ(Int(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

    // Unlike the integer read, the string read returns an empty present value rather than the
    // default.
    EXPECT_EQ(Text("COMMON", "log_image_path", "logimg"), "");  // present-empty is not the default
    EXPECT_EQ(Text("COMMON", "missing", "logimg"), "logimg");
    // Spaces around both key and value are dropped, as in "Version = 2.5 ".
    EXPECT_EQ(Text("common", "version", "1.0"), "2.5");          // trimmed
    EXPECT_EQ(Text("COMMON", "; settings", "d"), "d");           // a comment is no key
}

TEST_F(PrivateProfile, ByteOrderMarkBeforeTheFirstSection)
{
    // A UTF-8 byte order mark does not hide the first section, and a write keeps it in front.
    WriteFixture("\xEF\xBB\xBF[COMMON]\r\nappname=x\r\n");
    EXPECT_EQ(Text("COMMON", "appname", "Velto"), "x");
    ASSERT_TRUE(WritePrivateProfileStringA("COMMON", "appname", "y", m_file.c_str()));
    EXPECT_EQ(Contents(), "\xEF\xBB\xBF[COMMON]\r\nappname=y\r\n");
}

TEST_F(PrivateProfile, MissingFileGivesDefaults)
{
    EXPECT_EQ(Int("COMMON", "single_sight_run", 1), 1);
    EXPECT_EQ(Text("COMMON", "appname", "Velto"), "Velto");
    // Without a file, the optional read gives no value at all, not an empty one.
    EXPECT_FALSE(ReadPrivateProfileValue("COMMON", "appname", m_file).has_value());
}

TEST_F(PrivateProfile, CutsLongValuesWithoutSplittingACharacter)
{
    // Two ASCII bytes, then two characters of two bytes each: six bytes in all.
    const std::string gbk = TextCodec::Utf8ToGbk("ab黑体");  // 2 + 2*2 bytes
    WriteFixture("[APPEARANCE]\r\nfont=" + gbk + "\r\n");
    EXPECT_EQ(Text("APPEARANCE", "font", "", 4), gbk.substr(0, 2));  // 3 bytes fit, the third is half a character
    // Size 5 leaves room for four bytes, which end on a character boundary.
    EXPECT_EQ(Text("APPEARANCE", "font", "", 5), gbk.substr(0, 4));
    EXPECT_EQ(Text("APPEARANCE", "font", ""), gbk);
    EXPECT_EQ(Text("APPEARANCE", "none", "Arial", 3), "Ar");         // the default is cut the same way
    char one[1] = {'X'};
    // With size 1 only the terminator fits, so the count is 0 and one[0] becomes '\0'.
    EXPECT_EQ(GetPrivateProfileStringA("APPEARANCE", "font", "", one, 1, m_file.c_str()), 0u);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(PrivateProfile, WriteChangesOnlyTheOneLine)
{
    WriteFixture(kFixture);
    const std::string gbk = TextCodec::Utf8ToGbk("黑体");
    // Section and key names are matched in any case, yet the line keeps its own spelling
    // "Version".
    ASSERT_TRUE(WritePrivateProfileStringA("common", "VERSION", gbk.c_str(), m_file.c_str()));
    std::string expected = kFixture;
    // The 14 characters of "Version = 2.5 " become "Version=" and the value, with no spaces; the
    // rest of the file is left byte for byte.
    expected.replace(expected.find("Version = 2.5 "), 14, "Version=" + gbk);
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(Text("COMMON", "version", ""), gbk);  // GBK bytes round-trip exactly
}

TEST_F(PrivateProfile, WriteAddsKeysAndSectionsInPlace)
{
    WriteFixture(kFixture);
    ASSERT_TRUE(WritePrivateProfileStringA("COMMON", "appname", "Velto", m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("MVOP", "save_record", "1", m_file.c_str()));
    std::string expected = kFixture;
    // A new key goes after the section's last key, so the blank line still separates the sections,
    // and a new section is appended at the end of the file.
    expected.insert(expected.find("\r\n\r\n[sight]") + 2, "appname=Velto\r\n");  // before the blank separator
    expected += "[MVOP]\r\nsave_record=1\r\n";
    EXPECT_EQ(Contents(), expected);
}

TEST_F(PrivateProfile, WriteKeepsLineFeedFilesAndAFinalLineWithoutEnding)
{
    WriteFixture("[A]\nx=1\n[B]\ny=2");
    ASSERT_TRUE(WritePrivateProfileStringA("B", "z", "3", m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "10", m_file.c_str()));
    // The file stays LF-only, and the final line that had no ending gets one before z=3 is
    // appended.
    EXPECT_EQ(Contents(), "[A]\nx=10\n[B]\ny=2\nz=3\n");
}

TEST_F(PrivateProfile, FirstWriteCreatesTheFile)
{
    ASSERT_TRUE(WritePrivateProfileStringA("COMMON", "max_image_size", "10.500000", m_file.c_str()));
    // A new file gets CRLF endings.
    EXPECT_EQ(Contents(), "[COMMON]\r\nmax_image_size=10.500000\r\n");
}

TEST_F(PrivateProfile, RemovesKeysAndSections)
{
    WriteFixture("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    // A null value removes the key, a null key removes the whole section, and removing from the
    // missing section C changes nothing.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("C", "w", nullptr, m_file.c_str()));
    EXPECT_EQ(Contents(), "[A]\r\ny=2\r\n");
}

TEST_F(PrivateProfile, RefusesTextsThatWouldChangeTheFileStructure)
{
    WriteFixture(kFixture);
    // Line breaks, '=' in a key, ']' in a section name, keys starting with '[' or ';', and leading
    // or trailing spaces or tabs in a name are all refused.
    for (const auto& [section, key, value] : {std::tuple{"SLAVECOMM", "request", "a\r\n[COMMON]"},
                                              std::tuple{"SLAVECOMM", "re=quest", "a"},
                                              std::tuple{"SLAVE]COMM", "request", "a"},
                                              std::tuple{"SLAVECOMM", "req\nuest", "a"},
                                              // names the reader would never find again
                                              std::tuple{"SLAVECOMM", "[request", "a"},
                                              std::tuple{"SLAVECOMM", ";request", "a"},
                                              std::tuple{"SLAVECOMM", " request", "a"},
                                              std::tuple{"SLAVECOMM", "request\t", "a"},
                                              std::tuple{" SLAVECOMM", "request", "a"},
                                              std::tuple{"NEW ", "request", "a"}})
        EXPECT_FALSE(WritePrivateProfileStringA(section, key, value, m_file.c_str())) << key;
    // Each refusal leaves the file untouched.
    EXPECT_EQ(Contents(), kFixture);
}

TEST_F(PrivateProfile, FailedWriteReportsFalseAndLeavesNoTemporaryFile)
{
    ASSERT_EQ(::mkdir(m_file.c_str(), 0700), 0);  // the final rename cannot replace a folder, even as root
    EXPECT_FALSE(WritePrivateProfileStringA("COMMON", "word", "x", m_file.c_str()));
    // Lists the directory without plorin.ini; the test passes only if nothing else, such as a
    // leftover temporary file, is there.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + m_dir + "' | grep -v '^plorin.ini$')\"").c_str()), 0);
}

TEST_F(PrivateProfile, AReaderOnAnotherThreadNeverSeesHalfAWrite)
{
    // Values of 3000 bytes, so a read caught in the middle of a write would show a mix or a
    // missing key.
    const std::string a(3000, 'a'), b(3000, 'b');
    ASSERT_TRUE(WritePrivateProfileStringA("SLAVECOMM", "request", a.c_str(), m_file.c_str()));
    std::atomic<bool> done{false};
    int torn = 0, missing = 0;
    std::thread reader([&] {
        while (!done) {
            const auto value = ReadPrivateProfileValue("SLAVECOMM", "request", m_file);
            if (!value)
                ++missing;
            else if (*value != a && *value != b)
                ++torn;
        }
    });
    // Alternates b, a, b, ... over 50 writes while the reader loops, so reads overlap with writes.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WritePrivateProfileStringA("SLAVECOMM", "request", (i % 2 ? a : b).c_str(), m_file.c_str()));
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(missing, 0);
}

TEST_F(PrivateProfile, ABatchWritesOnceWhatKeyByKeyWritingWould)
{
    struct Write {
        const char* section;
        const char* key;    // nullptr: the whole section goes
        const char* value;  // nullptr: the key goes
    };
    const Write writes[] = {
        {"COMMON", "max_image_count", "30"},    {"common", "LOG_IMAGE_PATH", "logimg"}, {"COMMON", "new_key", "1"},
        {"NEW", "first", "a"},                   {"NEW", "second", "b"},                  {"COMMON", "missing", nullptr},
        {"COMMON", "new_key", nullptr},          {"GONE", nullptr, nullptr},              {"SIGHT", "x", "1.500000"},
        {"NEW", "first", "again"},               {"bad\r", "k", "v"},                     {"NEW", nullptr, nullptr},
        {"MVOP", "record_path", "records"},
    };
    // The full fixture, an empty file, an LF file without a final line ending, and one with a
    // blank line and an empty section.
    const std::string fixtures[] = {kFixture, "", "[A]\nk=1", "[COMMON]\r\nmax_image_count=1\r\n\r\n[MVOP]\r\n"};
    for (const std::string& fixture : fixtures) {
        SCOPED_TRACE(fixture);
        WriteFixture(fixture);
        for (const Write& w : writes)
            WritePrivateProfileStringA(w.section, w.key, w.value, m_file.c_str());
        const std::string keyByKey = Contents();

        WriteFixture(fixture);
        struct stat before {};
        ASSERT_EQ(::stat(m_file.c_str(), &before), 0);
        {
            PrivateProfileBatch batch(m_file);
            for (const Write& w : writes) {
                // Only "bad\r" starts with 'b', and its carriage return is refused inside a batch
                // as it is outside one.
                const bool refused = w.section[0] == 'b';
                EXPECT_EQ(WritePrivateProfileStringA(w.section, w.key, w.value, m_file.c_str()), !refused);
                // Reads inside a batch see the batch's pending writes at once, and later writes in
                // the list overwrite earlier ones (first, then again).
                if (w.key && w.value && !refused) {  // read back at once, from the pending writes
                    EXPECT_EQ(Text(w.section, w.key, "-"), w.value);
                }
            }
            EXPECT_EQ(Text("MVOP", "record_path", "-"), "records");
            EXPECT_EQ(Text("GONE", "anything", "-"), "-");
            EXPECT_EQ(Contents(), fixture);  // nothing written before the commit
            ASSERT_TRUE(batch.Commit());
        }
        EXPECT_EQ(Contents(), keyByKey);
        struct stat after {};
        ASSERT_EQ(::stat(m_file.c_str(), &after), 0);
        // A different inode shows that the file was replaced by a new one rather than rewritten in
        // place.
        EXPECT_NE(after.st_ino, before.st_ino);  // one replacement
    }

    // what another thread writes meanwhile stays, and the batch's writes go over it in order
    WriteFixture(kFixture);
    {
        // This batch is never committed explicitly; the checks after the block show its writes
        // land when it goes out of scope.
        PrivateProfileBatch batch(m_file);
        WritePrivateProfileStringA("COMMON", "max_image_count", "30", m_file.c_str());
        // The other thread's write does not go into this batch; it reaches the file directly.
        std::thread([&] { WritePrivateProfileStringA("OTHER", "k", "from another thread", m_file.c_str()); }).join();
        EXPECT_EQ(Text("OTHER", "k", "-"), "-");  // the batch reads its own view
        WritePrivateProfileStringA("OTHER", "k2", "batch", m_file.c_str());
    }
    // Writing the batch keeps what the other thread wrote, and the batch's own writes are applied
    // on top of it.
    EXPECT_EQ(Text("OTHER", "k", "-"), "from another thread");
    EXPECT_EQ(Text("OTHER", "k2", "-"), "batch");
    EXPECT_EQ(Int("COMMON", "max_image_count", 0), 30);

    // a batch that changes nothing writes nothing, not even a missing file
    ::unlink(m_file.c_str());
    {
        // The only write removes a key that does not exist, so the batch has nothing to change.
        PrivateProfileBatch batch(m_file);
        WritePrivateProfileStringA("COMMON", "missing", nullptr, m_file.c_str());
        EXPECT_EQ(Text("COMMON", "missing", "-"), "-");
    }
    // The file is still missing, so a batch with no change creates nothing.
    EXPECT_NE(::access(m_file.c_str(), F_OK), 0);
}
