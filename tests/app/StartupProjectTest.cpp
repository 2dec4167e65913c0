// The application's own start-up with a project file as its argument, checked in-process: the
// title, the sights and their elements, and that closing asks nothing.
#include "SampleImages.h"
#include "AppGlobals.h"
#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(StartupProject, CommandLineProjectOpensWithItsSightsAndTitle)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    for (const char* sub : {"tmp", "run", "resource/defacam"})
        ASSERT_TRUE(dir.mkpath(QString::fromLatin1(sub)));
    ASSERT_TRUE(CopySampleImages(dir.filePath("resource/defacam")));
    const QString project = dir.filePath("line.ybx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/tests/camera/data/two-sights.ybx"), project));
    // the test executable is not named as the program: the program folder is the current folder
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path());
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    QFile settings(dir.filePath("plorin.ini"));  // no start-up notice
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[COMMON]\r\nshow_douknow=0\r\n");
    settings.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QByteArray arg0("quelmark-test"), arg1 = project.toUtf8();
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    int argc = 2;
    CQuelmarkApp app(argc, argv);
    QString title;
    std::vector<int> tools, marks, measures;
    QStringList names;
    int boxes = 0;
    QTimer::singleShot(0, &app, [&] {
        CMainFrame* frame = app.MainFrame();
        title = frame->windowTitle();
        for (int i = 0; i < app.GetSightCount(); ++i) {
            CSightView* view = app.GetSight(i)->GetSightView();
            names << app.GetSight(i)->GetSightName();
            tools.push_back(int(view->GetToolList().size()));
            marks.push_back(int(view->GetMarkList().size()));
            measures.push_back(int(view->GetMeasureList().size()));
        }
        frame->close();  // an unchanged design: no prompt, the window closes
        QTimer::singleShot(0, &app, [&] { app.quit(); });
    });
    QTimer guard;  // a box that should not be there must not hang the test
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++boxes;
            modal->close();
        }
    });
    guard.start(50);
    EXPECT_EQ(app.Run(), 0);
    QDir::setCurrent(previous);

    EXPECT_TRUE(title.contains(QStringLiteral("line.ybx"))) << title.toStdString();
    EXPECT_EQ(names, (QStringList{"sight1", "sight2"}));
    EXPECT_EQ(tools, (std::vector<int>{5, 8}));
    EXPECT_EQ(marks, (std::vector<int>{8, 8}));
    EXPECT_EQ(measures, (std::vector<int>{31, 31}));
    EXPECT_EQ(InspectTaskType.load(), 3);
    EXPECT_EQ(boxes, 0);
}
