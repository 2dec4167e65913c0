// The project-file association checked by the desktop's own tools in temporary XDG folders:
// desktop-file-validate, xdg-mime and gio launch.
#include "CRegRelateExt.h"

#include "AppGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Upper bound in milliseconds that Run waits for each desktop tool to finish, 20 seconds.
constexpr int kWaitMs = 20000;

// Each test gets its own temporary root with data, config and bin folders, and XDG_DATA_HOME and
// XDG_CONFIG_HOME point at the first two, so registration and the desktop tools read and write
// only there.
class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A temporary folder that could not be made stops the test before any environment variable
        // is changed.
        ASSERT_TRUE(m_root.isValid());
        for (const char* dir : {"data", "config", "bin"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(QString::fromLatin1(dir)));
        // Set in the test process itself, so CRegRelateExt and the tools started by Run, which
        // copy the system environment, see the same folders.
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    }
    void TearDown() override
    {
        // Cleared so that later tests in the same process do not use a folder that is deleted with
        // m_root.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    // Joins with "/" without cleaning the result, so Path("data") gives "<root>/data".
    QString Path(const QString& relative) const { return m_root.path() + "/" + relative; }

    // Runs a desktop tool; its standard output and error together, trimmed.
    static QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed desktop name keeps the tools' answers from depending on the session of the
        // machine running the test.
        env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        process.setProcessEnvironment(env);
        // Error text is merged into the result, so an empty result from desktop-file-validate
        // means it printed no complaint at all.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        process.waitForFinished(kWaitMs);
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAll()).trimmed();
    }

    // A program that writes each argument it gets on a line of `record`.
    QString RecordingProgram(const QString& path, const QString& record)
    {
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly)) << path.toStdString();
        // Each argument goes on its own line through printf '%s\n', so blanks, quotes and dollar
        // signs are recorded as received; the list is written to record.part and then renamed, so
        // a test polling for the record never reads a half-written file.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8() + ".part'\n" +
                     "mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
        script.close();
        // Without the owner execute bit gio could not start the script.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir m_root;
};

}  // namespace

TEST_F(AssociationTest, TheDesktopValidatesAndKnowsTheTypeAndItsHandler)
{
    const QString program = RecordingProgram(Path("bin/quelmark"), Path("args.txt"));
    // AppName is a global, so it is saved here and put back at the end; the test name mixes
    // non-ASCII letters with a backslash.
    const QString savedName = AppName;
    AppName = QStringLiteral("瓶盖检测 V\\2");
    CRegRelateExt association;
    ASSERT_TRUE(association.RegisterExtension(".ybx", program, Path("bin/icon.svg")));
    EXPECT_TRUE(association.IsRegistered());
    QFile entry(CRegRelateExt::DesktopFilePath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The single backslash of the name appears doubled on the Name= line, the desktop-entry escape
    // for a backslash.
    EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("\nName=瓶盖检测 V\\\\2\n")));
    entry.close();

    int code = -1;
    // Empty output together with exit code 0 means the validator reported neither errors nor
    // warnings.
    EXPECT_EQ(Run("desktop-file-validate", {CRegRelateExt::DesktopFilePath()}, &code), QString());
    EXPECT_EQ(code, 0);
    QFile project(Path("line.ybx"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("QMK project");
    project.close();
    EXPECT_EQ(Run("xdg-mime", {"query", "filetype", Path("line.ybx")}), QStringLiteral("application/x-wobn"));
    EXPECT_EQ(Run("xdg-mime", {"query", "default", "application/x-wobn"}), QStringLiteral("quelmark-wobn.desktop"));
    // With no user default list written, the handler answer above has to come from the installed
    // desktop file.
    EXPECT_FALSE(QFileInfo::exists(Path("config/mimeapps.list"))) << "no default is written for the user";

    // a later start finds its files as they are and leaves them alone
    const QDateTime desktopTime = QFileInfo(CRegRelateExt::DesktopFilePath()).lastModified();
    // Times taken before a second registration with the same arguments; unchanged times afterwards
    // show that neither file was rewritten.
    const QDateTime mimeTime = QFileInfo(CRegRelateExt::MimeFilePath()).lastModified();
    ASSERT_TRUE(CRegRelateExt().RegisterExtension(".ybx", program, Path("bin/icon.svg")));
    EXPECT_EQ(QFileInfo(CRegRelateExt::DesktopFilePath()).lastModified(), desktopTime);
    EXPECT_EQ(QFileInfo(CRegRelateExt::MimeFilePath()).lastModified(), mimeTime);
    EXPECT_TRUE(CRegRelateExt(".ybx", program).IsRegistered());

    EXPECT_TRUE(association.UnregisterExtension(".ybx"));
    EXPECT_FALSE(QFileInfo::exists(CRegRelateExt::DesktopFilePath()));
    EXPECT_FALSE(QFileInfo::exists(CRegRelateExt::MimeFilePath()));
    AppName = savedName;
}

TEST_F(AssociationTest, ExecNamesTheProgramAndPassesOneFile)
{
    // Folder names with a blank, a double quote, a dollar sign, backticks, a backslash and
    // non-ASCII letters, each of which the Exec line must quote so that gio neither splits nor
    // expands the program path.
    const char* const folders[] = {"with blank", "quote\"d", "dollar$HOME", "back`tick`", "back\\slash",
                                   "检测 程序"};
    for (const char* folder : folders) {
        const QString dir = Path("bin/" + QString::fromUtf8(folder));
        ASSERT_TRUE(QDir().mkpath(dir)) << folder;
        const QString record = Path("args.txt");
        // Removing the previous round's record keeps the wait loop below from finding a stale
        // file.
        QFile::remove(record);
        const QString program = RecordingProgram(dir + "/quelmark", record);
        ASSERT_TRUE(CRegRelateExt().RegisterExtension(".ybx", program)) << folder;
        // The blank and "$1" in the file name would change the recorded text if anything split or
        // expanded the argument.
        const QString file = Path("my project $1.ybx");
        int code = -1;
        Run("gio", {"launch", CRegRelateExt::DesktopFilePath(), file}, &code);
        EXPECT_EQ(code, 0) << folder;
        QFile args(record);
        // Up to 100 waits of 0.05 s, about 5 s in all.
        for (int i = 0; i < 100 && !args.exists(); ++i)
            QProcess::execute("sleep", {"0.05"});  // gio starts the program and does not wait for it
        ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << folder;
        // A single line equal to the file name shows that the program received exactly one
        // argument, unchanged.
        EXPECT_EQ(QString::fromUtf8(args.readAll()), file + "\n") << folder;
    }
    EXPECT_TRUE(CRegRelateExt::QuotedExecProgram(QStringLiteral("/a/b\nc")).isEmpty());
    // A line break, a percent sign and an empty path are each refused by RegisterExtension.
    for (const char* refused : {"/a/line\nbreak", "/a/per%cent", ""})
        EXPECT_FALSE(CRegRelateExt().RegisterExtension(".ybx", QString::fromUtf8(refused))) << refused;
}
