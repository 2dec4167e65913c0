// Alarm mails of an inspection run, end to end through the main window offscreen: the account saved
// through the mail dialogs with its code in a test gnome-keyring, a Mockgrab sight whose blob tool
// finds the alarm, an after hook calling ac_mail with the tool's picture, and aiosmtpd with
// STARTTLS and AUTH decoding each mail back. Run by mail_alert_run under dbus-run-session.
#include "RunTestSupport.h"
#include "SmtpPeer.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CChildFrame.h"
#include "CDlgEmailAccount.h"
#include "CDlgSendMail.h"
#include "CMainFrame.h"
#include "CPageOutput.h"
#include "CPaneOutput.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "LogLine.h"
#include "LogPageModel.h"
#include "MailAccount.h"
#include "PostRunner.h"
#include "ProgramGlobalsReset.h"
#include "SecretFile.h"
#include "SecretKeyring.h"
#include "SeamDoubles.h"
#include "Settings.h"
#include "ToolAccess.h"
#include "ZkImageFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

constexpr int kInspectRun = 32833;
constexpr int kStopRun = 32836;
constexpr int kWidth = 320, kHeight = 240;
constexpr int kEpisodes = 4;
const char* const kCode = "s3cret-code";  // what the SMTP peer takes for alarm@line.test
const QString kSubject = QStringLiteral("视场1报警");

// Every log line posted to the main window, with its level, seen before the window takes it.
class LogTap : public QObject {
public:
    std::vector<std::pair<int, QString>> lines;

    int Count(int level, const QString& part) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.first == level && l.second.contains(part);
        }));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (auto* message = dynamic_cast<CAppMessageEvent*>(event); message && message->Message() == MsgLogLine)
            if (const auto* line = dynamic_cast<const LogLine*>(message->Payload()))
                lines.emplace_back(line->level, line->text);
        return false;
    }
};

// A bright image; an alarm image has a dark square the blob tool finds.
void WriteImage(const QString& path, bool alarm)
{
    ImageHolder image = MakeFilled(RIT_GRAY, kWidth, kHeight, 200);
    if (alarm) {
        std::uint8_t* pixels = zkiGetData(image.get());
        const int stride = zkiGetWidthStep(image.get());
        for (int y = 100; y < 140; ++y)
            std::memset(pixels + y * stride + 140, 20, 40);
    }
    zkSaveImage(image.get(), path.toUtf8().constData());
}

// The after hook: an alarm while the blob tool finds something. The alarm state mails at once; the
// return to normal resets the key without a mail (it would have to last 1e9 s). Each new episode is
// traced, and after the fourth the hook mails no more.
const char* const kAfterHook =
    "IF episodes == nil THEN episodes = 0 END\n"
    "SET bad = __sight1_blob1.count[1] > 0\n"
    "IF bad && !was_bad THEN\n"
    "  episodes = episodes + 1\n"
    "  IF episodes <= 4 THEN trace('alarm episode ' .. episodes) END\n"
    "END\n"
    "was_bad = bad\n"
    "IF episodes <= 4 THEN\n"
    "  IF bad THEN\n"
    "    ac_mail(__ALERT_HANDLE__, 'ops@plant.test', '视场1报警', '第' .. episodes .. '次报警', 0, true, "
    "__sight1_blob1.image)\n"
    "  ELSE\n"
    "    ac_mail(__ALERT_HANDLE__, 'ops@plant.test', '视场1报警', '恢复正常', 1e9, false, nil)\n"
    "  END\n"
    "END\n";

class MailAlertRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("QUEL_TEST_KEYRING")) << "run through run_keyring_tests.sh";
        ASSERT_TRUE(SecretKeyring::IsUsable());
        ResetProgramGlobals();
        // eight frames in turn, alarms at the first and the third: episodes 400 ms and 1200 ms apart
        for (int i = 0; i < 8; ++i)
            WriteImage(m_folder.Path(QStringLiteral("resource/defacam/%1.bmp").arg(i + 1)), i == 0 || i == 2);
        QDir(m_folder.Path()).mkpath(QStringLiteral("logimg"));
        QDir(m_folder.Path()).mkpath(QStringLiteral("records"));
        ProfileWriteText(QStringLiteral("COMMON"), QStringLiteral("log_image_path"), QStringLiteral("logimg"));
        ProfileWriteText(QStringLiteral("MVOP"), QStringLiteral("record_path"), QStringLiteral("records"));
        InspectTaskType = 1;
        pwSetDefaultCaFile(TestCertificates::Get().ca().c_str());
        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->installEventFilter(&m_log);
        m_frame->show();
        m_frame->CreateStartupCameraSights(0);
        ASSERT_EQ(m_app->GetSightCount(), 1);
        CChildFrame* sight = m_app->GetSight(0);
        m_frame->MdiArea()->setActiveSubWindow(sight);
        CSightView* view = sight->GetSightView();
        view->SetViewType(-5, 0);
        m_blobs = view->CreateTool(358, false);
        ASSERT_TRUE(m_blobs);
        m_blobs->SetClientRect(20, 20, 280, 200);
        m_frame->SetRunPanes(&m_panes);
    }
    void TearDown() override
    {
        if (m_frame) {
            m_frame->OnStopRun();
            m_app->CloseAllSights();
            m_frame.reset();
        }
        pwSetDefaultCaFile(nullptr);
        RunState = 0;
        TriggerType = 0;
        InspectTaskType = 0;
        AfterInspectScript.clear();
    }

    // The account as an operator saves it: "账号设置" of the send-mail dialog, answered with OK.
    void SaveAccount(int port)
    {
        CDlgSendMail send;
        send.show();
        QTimer::singleShot(0, [port] {
            auto* dialog = qobject_cast<CDlgEmailAccount*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->AccountEdit()->setText(QStringLiteral("alarm@line.test"));
            dialog->ServerEdit()->setText(QStringLiteral("127.0.0.1"));
            dialog->CodeEdit()->setText(QString::fromLatin1(kCode));
            dialog->SecurityBox()->setCurrentIndex(1);  // "TLS": STARTTLS required
            dialog->PortEdit()->setText(QString::number(port));
            dialog->OnOK();
        });
        send.OnAccountSettings();
        EXPECT_TRUE(m_seams.boxes.asked.empty());
    }
    QStringList LogPage() const { return m_frame->OutputPane()->LogPage()->Lines()->Lines(); }
    int Traced() const
    {
        return static_cast<int>(LogPage().filter(QRegularExpression(QStringLiteral("alarm episode \\d"))).size());
    }
    QStringList Pictures() const
    {
        return QDir(m_folder.Path(QStringLiteral("tmp"))).entryList({QStringLiteral("fj*.jpg")}, QDir::Files);
    }

    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    RecordingPanes m_panes;
    LogTap m_log;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    CCaliber* m_blobs = nullptr;
};

std::vector<QJsonObject> Mails(const std::vector<QJsonObject>& records)
{
    std::vector<QJsonObject> mails;
    for (const QJsonObject& r : records)
        if (r.contains(QStringLiteral("mail")))
            mails.push_back(r);
    return mails;
}

TEST_F(MailAlertRunTest, EachAlarmEpisodeMailsItsPictureOrLogsTheDrop)
{
    SmtpPeer peer("starttls");
    ASSERT_TRUE(peer.Ready());
    SaveAccount(peer.Port());
    QFile account(MailAccountFile::Path());
    ASSERT_TRUE(account.open(QIODevice::ReadOnly));
    const QByteArray record = account.readAll();
    ASSERT_EQ(record.size(), 264);
    EXPECT_EQ(record.mid(64, 128), QByteArray(128, '\0')) << "the code is kept in the keyring only";
    EXPECT_FALSE(SecretFile::Lookup("alarm@line.test", "127.0.0.1"));

    AfterInspectScript = QString::fromUtf8(kAfterHook);
    TriggerType = 2;
    AutoTriggerFrequency = 300;  // a frame every 200 ms
    ASSERT_TRUE(m_frame->ExecuteCommand(kInspectRun));
    ASSERT_EQ(RunState.load(), 2);
    // every mail the peer decoded so far, reading what arrives within `ms`
    auto received = [&peer](int ms) { return Mails(peer.Records("no such key", std::chrono::milliseconds(ms))); };
    std::vector<QJsonObject> mails;
    const QString drop = QStringLiteral("已丢弃");
    const bool handled = ProcessUntil(
        [&] {
            mails = received(20);
            return Traced() == kEpisodes && static_cast<int>(mails.size()) + m_log.Count(-1, drop) >= kEpisodes;
        },
        30000);
    EXPECT_TRUE(handled) << Traced() << " episodes traced, " << mails.size() << " mails, " << m_log.Count(-1, drop)
                         << " drops";
    EXPECT_TRUE(Pictures().isEmpty()) << "each picture goes with its mail or its drop";
    EXPECT_TRUE(m_frame->ExecuteCommand(kStopRun));
    EXPECT_EQ(RunState.load(), 0);

    // nothing more after the stop: no mail for a return to normal, no send error, no picture left
    mails = received(500);
    const int drops = m_log.Count(-1, drop);
    EXPECT_EQ(static_cast<int>(mails.size()) + drops, kEpisodes);
    EXPECT_GE(mails.size(), 1u) << "the first alarm after the start is mailed";
    EXPECT_EQ(m_log.Count(-2, QString()), 0);
    for (const auto& [level, text] : m_log.lines)
        if (level < 0) {
            EXPECT_TRUE(level == -1 && text.contains(drop) && text.contains(kSubject)) << level << " " << text.toStdString();
        }
    EXPECT_TRUE(Pictures().isEmpty());

    const ZkImage cut = ToolImageOf(m_blobs);  // the tool's picture of its last shot, small enough to go as it is
    ASSERT_TRUE(cut);
    const QJsonArray cutSize{zkiGetWidth(cut), zkiGetHeight(cut)};
    ASSERT_LT(cutSize[0].toInt(), kWidth);
    std::set<QString> bodies;
    for (const QJsonObject& mail : mails) {
        EXPECT_TRUE(mail[QStringLiteral("authenticated")].toBool());
        EXPECT_EQ(mail[QStringLiteral("subject")].toString(), kSubject);
        const QString sender = mail[QStringLiteral("sender")].toString();  // the subject names the sender
        EXPECT_TRUE(sender.contains(kSubject) && sender.endsWith(QStringLiteral("<alarm@line.test>"))) << sender.toStdString();
        EXPECT_EQ(mail[QStringLiteral("to")].toArray().first().toString(), QStringLiteral("ops@plant.test"));
        const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2);
        const QString body = parts[0].toObject()[QStringLiteral("text")].toString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^第[1-4]次报警$")).match(body).hasMatch()) << body.toStdString();
        EXPECT_TRUE(bodies.insert(body).second) << "one mail per episode: " << body.toStdString();
        const QJsonObject picture = parts[1].toObject();
        EXPECT_TRUE(picture[QStringLiteral("jpeg")].toBool());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^fj\\d+\\.jpg$")).match(picture[QStringLiteral("filename")].toString()).hasMatch());
        EXPECT_EQ(picture[QStringLiteral("jpeg_size")].toArray(), cutSize);
    }
    EXPECT_TRUE(bodies.count(QStringLiteral("第1次报警"))) << "the first episode is never dropped";
    for (const QJsonObject& r : peer.Records("no such key", std::chrono::milliseconds(20)))
        if (r.contains(QStringLiteral("auth"))) {
            EXPECT_TRUE(r[QStringLiteral("tls")].toBool()) << "the code only inside TLS";
        }

    // the code is in the keyring alone: in no file of the program or the user, in no log line
    const std::string grep = std::string("grep -rqs ") + kCode + " " + m_folder.Path().toStdString() + " " +
                             std::getenv("HOME");
    EXPECT_NE(std::system(grep.c_str()), 0);
    for (const auto& [level, text] : m_log.lines)
        EXPECT_FALSE(text.contains(QLatin1String(kCode))) << text.toStdString();
    for (const QString& line : LogPage())
        EXPECT_FALSE(line.contains(QLatin1String(kCode)));
}

}  // namespace
