// The file stream: its header, what it refuses to open, and commits that fail without harm.
#include "CDiskHelper.h"
#include "FileSizeLimit.h"
#include "ReplaceFile.h"
#include "StreamLimits.h"
#include "ZkFileStream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets a fresh folder of its own under /tmp, which is removed afterwards, so Entries()
// sees only the files that test made and can show that commits leave no temporaries.
class StoredFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the X's in place, so the template must be a writable array.
        char tmpl[] = "/tmp/quel-filestream-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& bytes)
    {
        // The temporary ofstream is closed at the end of the statement, so the file is complete
        // before the next call reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        // Names that start with a dot, including . and .., are skipped.
        if (DIR* d = ::opendir(m_dir.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }
    // A file holding one int, written through the stream.
    bool WriteInt(const std::string& path, int value, std::size_t padBytes = 0)
    {
        ZkStream* s = CDiskHelper::CreateFileA(path.c_str(), 0, 1, nullptr);
        // After any failed write the stream is discarded, not closed, so a partial body never
        // reaches the path.
        if (!s || !CDiskHelper::Write(s, value) ||
            (padBytes && !CDiskHelper::Write(s, std::string(padBytes, 'x')))) {
            CDiskHelper::DiscardFile(s);
            return false;
        }
        // CloseFile returns nonzero on success, and for a writer it is the step that puts the new
        // file in place.
        return CDiskHelper::CloseFile(s) != 0;
    }

    std::string m_dir;
};

}  // namespace

TEST_F(StoredFile, HeaderIsWrittenCheckedAndConsumed)
{
    ASSERT_TRUE(WriteInt(Path("a.ybx"), 42));
    const std::string bytes = Slurp(Path("a.ybx"));
    ASSERT_GE(bytes.size(), ZkFileStream::kHeaderBytes);
    // The reader checks this 8-byte header; the "newer" case below changes only its last two
    // bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("QMTAGS\x01\x00", 8));
    int result = -1;
    ZkStream* in = CDiskHelper::OpenFile(Path("a.ybx").c_str(), &result);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(result, ZFR_OK);
    int value = 0;
    EXPECT_TRUE(CDiskHelper::Read(in, &value));
    EXPECT_EQ(value, 42);
    // OpenFile consumes the header, so the first Read gets the int and nothing is left after it.
    EXPECT_EQ(in->Remaining(), 0u);
    EXPECT_TRUE(CDiskHelper::CloseFile(in));
}

TEST_F(StoredFile, WhatIsNoFileOfOursIsRefusedWithoutBlocking)
{
    ASSERT_TRUE(WriteInt(Path("good"), 1));
    const std::string good = Slurp(Path("good"));
    Put(Path("headerless"), good.substr(8));
    Put(Path("short"), good.substr(0, 5));
    // The marker is kept and 2 is put in the last two header bytes, which the reader must refuse
    // as a newer encoding.
    Put(Path("newer"), good.substr(0, 6) + std::string("\x02\x00", 2) + good.substr(8));
    Put(Path("empty"), "");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
    ::mkdir(Path("folder").c_str(), 0700);
    const struct {
        std::string path;
        int result;
    } cases[] = {
        {Path("headerless"), ZFR_NO_HEADER}, {Path("short"), ZFR_NO_HEADER},
        {Path("empty"), ZFR_NO_HEADER},      {Path("newer"), ZFR_NEWER_ENCODING},
        {Path("fifo"), ZFR_NOT_REGULAR},     {"/dev/zero", ZFR_NOT_REGULAR},
        {Path("folder"), ZFR_NOT_REGULAR},   {Path("missing"), ZFR_CANNOT_OPEN},
    };
    // Each case must return null and set result to its own code, so callers can tell a missing
    // file, a foreign file and a non-regular file apart.
    for (const auto& c : cases) {
        int result = -1;
        EXPECT_EQ(CDiskHelper::OpenFile(c.path.c_str(), &result), nullptr) << c.path;
        EXPECT_EQ(result, c.result) << c.path;
    }
    int result = -1;
    // A limit of 8 bytes is below the header plus one int, so even a valid file is refused as too
    // large.
    EXPECT_EQ(ZkFileStream::OpenRead(Path("good"), 8, &result), nullptr);
    EXPECT_EQ(result, ZFR_TOO_LARGE);
}

TEST_F(StoredFile, CommitKeepsTheModeAndLeavesNoTemporary)
{
    ASSERT_TRUE(WriteInt(Path("p.ybx"), 1));
    ASSERT_EQ(::chmod(Path("p.ybx").c_str(), 0640), 0);
    // This rewrite comes after chmod, so the commit must carry the old file's permission bits over
    // to the new file.
    ASSERT_TRUE(WriteInt(Path("p.ybx"), 2));
    struct stat st;
    ASSERT_EQ(::stat(Path("p.ybx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the target remains, with no temporary left by either commit.
    EXPECT_EQ(Entries(), std::vector<std::string>{"p.ybx"});
    ZkStream* abandoned = CDiskHelper::CreateFileA(Path("p.ybx").c_str(), 0, 1, nullptr);
    CDiskHelper::Write(abandoned, 3);
    // Discarding the writer must leave value 2 in place.
    CDiskHelper::DiscardFile(abandoned);
    std::unique_ptr<ZkFileStream> in = ZkFileStream::OpenRead(Path("p.ybx"));
    int value = 0;
    ASSERT_TRUE(in && CDiskHelper::Read(in.get(), &value));
    EXPECT_EQ(value, 2) << "a discarded writer leaves the file as it was";
}

TEST_F(StoredFile, FailedCommitsKeepTheOldFile)
{
    ASSERT_TRUE(WriteInt(Path("old.ybx"), 7));
    const std::string before = Slurp(Path("old.ybx"));

    // a real write failure: the file-size limit lies below the new file's size; with SIGXFSZ
    // ignored write() fails with EFBIG, even for root
    const int result = RunWithFileSizeLimit(4096, [&] {
        const bool written = WriteInt(Path("old.ybx"), 8, 100000);
        // The result is 0 only when the write failed and errno still reads EFBIG.
        return !written && errno == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "the write failed with EFBIG";
    // The old file must be byte for byte what it was before the failed commit.
    EXPECT_EQ(Slurp(Path("old.ybx")), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ybx"});

    // a folder as target stays a folder; a folder that does not exist is no target
    ::mkdir(Path("dir.ybx").c_str(), 0700);
    // Writing over a folder must fail and leave the folder in place.
    EXPECT_FALSE(WriteInt(Path("dir.ybx"), 9));
    struct stat st;
    ASSERT_EQ(::stat(Path("dir.ybx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(WriteInt(Path("no-such/x.ybx"), 9));
    EXPECT_FALSE(ReplaceFile(Path("dir.ybx"), std::string("x")));
    // The two entries are old.ybx and dir.ybx; the failed attempts left nothing behind.
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(StoredFile, StringLimitsHoldForWriterAndReader)
{
    for (const std::size_t limit : {kMaxObjectNameBytes, kMaxCaptionBytes, kMaxSightNameBytes,
                                    kMaxCompensationTextBytes, kMaxRecordTextBytes, kMaxSourceBytes}) {
        ZkMemoryStream s;
        // A string exactly at the limit is accepted, and one byte more is refused by the writer.
        EXPECT_TRUE(CDiskHelper::Write(&s, std::string(limit, 'a'), limit)) << limit;
        EXPECT_FALSE(CDiskHelper::Write(&s, std::string(limit + 1, 'a'), limit)) << limit;
        // This string is written with no limit, so the reader meets an over-long string.
        CDiskHelper::Write(&s, std::string(limit + 1, 'b'));  // as a hostile file would hold it
        std::string text;
        // The first string read is the one at the limit.
        EXPECT_TRUE(CDiskHelper::Read(&s, &text, limit));
        EXPECT_EQ(text.size(), limit);
        const std::uint64_t left = s.Remaining();
        EXPECT_FALSE(CDiskHelper::Read(&s, &text, limit)) << limit;
        // The refused string must still be in the stream afterwards.
        EXPECT_EQ(s.Remaining(), left) << "a refused string consumes nothing";
        std::vector<char> buffer(limit + 1);
        // Even a char buffer of limit + 1 bytes does not accept the string that is over the limit.
        EXPECT_FALSE(CDiskHelper::Read(&s, buffer.data(), static_cast<int>(buffer.size())));
    }
}
