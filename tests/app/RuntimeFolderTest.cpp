// The fallback runtime folder: made private whatever the umask, foreign or open folders refused,
// and XDG_RUNTIME_DIR set only when it was missing.
#include "RuntimeFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permission bits including set-id and sticky, or 0 when nothing is at the path; lstat gives a
// symlink its own mode, 0777 on Linux.
mode_t ModeOf(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Sets or unsets one environment variable for the life of the object.
class ScopedEnvironment {
public:
    // The earlier value, or its absence, is captured before the new one is applied, and the
    // destructor applies it again; `name` is kept as a pointer, so it must outlive the object, as
    // the string literals used here do.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(m_old); }

private:
    // An empty string sets the variable to empty, which differs from nullopt, which unsets it.
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(m_name, value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

class RuntimeFolderTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.path().toStdString() + "/" + name; }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(RuntimeFolderTest, MadeFolderIsPrivateWhateverTheUmask)
{
    // 0022 is the usual mask, 0277 would strip the owner's write and search bits, and 0 would
    // leave group and other bits; 0700 in all three shows the mode does not follow the umask.
    for (const mode_t mask : {mode_t(0022), mode_t(0277), mode_t(0)}) {
        const std::string path = Path(("made" + std::to_string(mask)).c_str());
        const mode_t old = ::umask(mask);
        std::string error;
        const bool ok = MakePrivateFolder(path, &error);
        ::umask(old);
        EXPECT_TRUE(ok) << mask << ": " << error;
        EXPECT_EQ(ModeOf(path), 0700u) << mask;
        // A second call on the folder just made must succeed without an error message.
        EXPECT_TRUE(MakePrivateFolder(path)) << "an existing private folder is taken again";
    }
}

TEST_F(RuntimeFolderTest, RefusesFoldersThatAreNotPrivateAndLeavesThemAlone)
{
    const std::string target = Path("target");
    ASSERT_TRUE(MakePrivateFolder(target));
    ASSERT_EQ(::symlink(target.c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("open").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(Path("open").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("sticky").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(Path("sticky").c_str(), 01700), 0);
    const int fd = ::open(Path("file").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    struct Case { const char* name; mode_t modeAfter; };
    // Refused cases: a symlink to a private folder, a 0755 folder, a folder with only the sticky
    // bit extra, a regular file, and a path whose parent is missing; each must keep its mode, and
    // the last must stay uncreated.
    for (const Case& c : {Case{"link", 0777}, Case{"open", 0755}, Case{"sticky", 01700}, Case{"file", 0600},
                          Case{"missing/parent", 0}}) {
        std::string error;
        EXPECT_FALSE(MakePrivateFolder(Path(c.name), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(ModeOf(Path(c.name)), c.modeAfter) << c.name << ": refused, not repaired";
    }
    // The folder behind the refused link is untouched.
    EXPECT_EQ(ModeOf(target), 0700u);
}

TEST_F(RuntimeFolderTest, SetsTheEnvironmentOnlyWhenItIsMissing)
{
    // The trailing slash in TMPDIR checks that the fallback path comes out with a single slash, as
    // Path builds it.
    const ScopedEnvironment tmp("TMPDIR", m_dir.path().toStdString() + "/");
    const std::string fallback = Path(("quelmark-" + std::to_string(::getuid())).c_str());
    EXPECT_EQ(FallbackRuntimeFolder(), fallback);
    {
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", Path("given"));
        // A set variable is returned as it stands, and no fallback folder is made.
        EXPECT_EQ(PrepareRuntimeFolder(), Path("given"));
        EXPECT_EQ(ModeOf(fallback), 0u) << "nothing is made while the variable is set";
    }
    // Both an unset and an empty variable count as missing: the fallback is made at 0700, returned
    // and exported.
    for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", unset);
        EXPECT_EQ(PrepareRuntimeFolder(), fallback);
        EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), fallback.c_str());
        EXPECT_EQ(ModeOf(fallback), 0700u);
    }
    // Loosened to 0750, the existing fallback is refused: the result is empty and the variable
    // stays unset.
    ASSERT_EQ(::chmod(fallback.c_str(), 0750), 0);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(PrepareRuntimeFolder(), std::string());
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr) << "a refused folder is not named";
}
