// Posted messages: log lines reach the main window from any thread, and a payload that cannot be
// delivered is freed.
#include "AppLog.h"
#include "LogLine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes the main window's part: it takes the payload out of each log-line event and keeps a copy
// of the line; other events go to QObject.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != static_cast<QEvent::Type>(MsgLogLine))
            return QObject::event(e);
        auto* message = static_cast<CAppMessageEvent*>(e);
        // TakePayload moves ownership out of the event, so the payload is freed when this
        // unique_ptr goes out of scope.
        std::unique_ptr<MessagePayload> payload = message->TakePayload();
        if (auto* line = dynamic_cast<LogLine*>(payload.get()))
            lines.push_back(*line);
        return true;
    }
    std::vector<LogLine> lines;
};

// Counts its own destruction, showing whether an undelivered payload was freed.
struct CountedPayload : MessagePayload {
    explicit CountedPayload(int* counter) : m_counter(counter) {}
    ~CountedPayload() override { ++*m_counter; }
    int* m_counter;
};

// QCoreApplication keeps references to argc and argv, so they must outlive each test's application
// object.
int g_argc = 1;
char g_name[] = "test_app_core";
char* g_argv[] = {g_name, nullptr};

}  // namespace

TEST(AppLog, LinesFromAnotherThreadReachTheMainWindow)
{
    QCoreApplication app(g_argc, g_argv);
    Receiver mainWindow;
    SetMainWindowReceiver(&mainWindow);
    // PostLog runs on another thread; its event is delivered only when the main thread processes
    // events after the join.
    std::thread worker([] { PostLog(-1, QStringLiteral("视场sight1相机图像获取失败")); });
    worker.join();
    QCoreApplication::processEvents();
    // With the receiver cleared, the last PostLog has no main window and returns false.
    SetMainWindowReceiver(nullptr);
    ASSERT_EQ(mainWindow.lines.size(), 1u);
    EXPECT_EQ(mainWindow.lines[0].level, -1);
    EXPECT_EQ(mainWindow.lines[0].text, QStringLiteral("视场sight1相机图像获取失败"));
    EXPECT_FALSE(PostLog(0, "no main window"));
}

TEST(AppLog, UndeliverablePayloadsAreFreed)
{
    QCoreApplication app(g_argc, g_argv);
    int freed = 0;
    // A null receiver refuses the message and frees the payload at once.
    EXPECT_FALSE(PostAppMessage(nullptr, MsgFrameGrabbed, 0, 0, std::make_unique<CountedPayload>(&freed)));
    EXPECT_EQ(freed, 1);
    auto* gone = new QObject;
    // The post succeeds while the receiver lives; deleting it discards the queued event, and the
    // payload is freed with it.
    EXPECT_TRUE(PostAppMessage(gone, MsgFrameGrabbed, 0, 0, std::make_unique<CountedPayload>(&freed)));
    delete gone;  // the receiver dies before the event is delivered
    QCoreApplication::processEvents();
    EXPECT_EQ(freed, 2);
}
