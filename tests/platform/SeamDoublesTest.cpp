// The seams route to the installed doubles and refuse by default when no one answers.
#include "SeamDoubles.h"

#include <gtest/gtest.h>

TEST(MessageBoxSeam, UnansweredQuestionsRefuse)
{
    // With no host installed, ShowMessage answers with the refusing choice of each button set: No
    // for YesNo, Cancel for YesNoCancel, and Ok where Ok is the only button.
    SetMessageBoxHost(nullptr);
    EXPECT_EQ(ShowMessage("?", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(ShowMessage("?", MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    EXPECT_EQ(ShowMessage("!", MsgButtons::Ok), MsgAnswer::Ok);
}

TEST(MessageBoxSeam, DoublesAnswerAndRecord)
{
    // The doubles answer and record every message box and launch made while `doubles` is in scope.
    ScopedSeamDoubles doubles;
    // Only one answer is scripted, so the first question gets Yes; the second question finds the
    // list used up and gets the refusing No, as with no host.
    doubles.boxes.answers = {MsgAnswer::Yes};
    EXPECT_EQ(ShowMessage(QStringLiteral("确实需要删除当前视场(sight1)吗？"), MsgButtons::YesNo), MsgAnswer::Yes);
    EXPECT_EQ(ShowMessage("again", MsgButtons::YesNo), MsgAnswer::No);
    // Each question is recorded, whether or not a scripted answer was left for it, and its text is
    // kept exactly as passed, Chinese characters included.
    ASSERT_EQ(doubles.boxes.asked.size(), 2u);
    EXPECT_EQ(doubles.boxes.asked[0].text, QStringLiteral("确实需要删除当前视场(sight1)吗？"));

    // The launcher seam routes to the same doubles: OpenUrl reports success, and the request is
    // recorded once with the Url kind.
    EXPECT_TRUE(CurrentProgramLauncher().OpenUrl("http://localhost/"));
    ASSERT_EQ(doubles.launcher.launched.size(), 1u);
    EXPECT_EQ(doubles.launcher.launched[0].kind, LaunchRecord::Kind::Url);
}

TEST(FileDialogSeam, WindowsFiltersBecomeQtFiltersAndSavedNamesTakeTheirSuffix)
{
    // A Windows filter is label|pattern pairs ended by "||"; each pair becomes one Qt filter, and
    // pairs are joined by ";;". A label that already holds its pattern in parentheses is used as
    // it stands.
    EXPECT_EQ(QtFilterFromWindows(QStringLiteral("位图(*.bmp)|*.bmp|所有文件(*.*)|*.*||")),
              QStringLiteral("位图(*.bmp);;所有文件(*.*)"));
    // A label without a pattern gets the pattern appended in parentheses, with ';' turned into a
    // space. A string with no '|' at all passes through unchanged.
    EXPECT_EQ(QtFilterFromWindows(QStringLiteral("图像|*.png;*.jpg||")), QStringLiteral("图像(*.png *.jpg)"));
    EXPECT_EQ(QtFilterFromWindows(QStringLiteral("DXF(*.dxf)")), QStringLiteral("DXF(*.dxf)"));
    // The suffix comes from the first pattern; "*.*" names no concrete extension and gives an
    // empty string.
    EXPECT_EQ(SuffixOfFilter(QStringLiteral("图像(*.png *.jpg)")), QStringLiteral("png"));
    EXPECT_EQ(SuffixOfFilter(QStringLiteral("所有文件(*.*)")), QString());
    // The suffix is added only when the file name has none. The dot in the folder "/a.b" does not
    // count, and an existing ".png" is kept even though it differs from "dxf".
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/a/x"), QStringLiteral("dxf")), QStringLiteral("/a/x.dxf"));
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/a.b/x.png"), QStringLiteral("dxf")), QStringLiteral("/a.b/x.png"));
}

TEST(FileDialogSeam, TheDoubleAnswersInOrderThenCancels)
{
    ScopedSeamDoubles doubles;
    // One queued answer, with the path set and the second field empty.
    doubles.files.answers.push_back({QStringLiteral("/tmp/a.ybx"), QString()});
    FileDialogRequest request;
    request.caption = QStringLiteral("打开");
    EXPECT_EQ(AskFileDialog(request).path, QStringLiteral("/tmp/a.ybx"));
    // The second request finds the queue empty and is cancelled. Both requests are still recorded
    // with their captions.
    EXPECT_FALSE(AskFileDialog(request).Accepted());
    ASSERT_EQ(doubles.files.asked.size(), 2u);
    EXPECT_EQ(doubles.files.asked[0].caption, QStringLiteral("打开"));
}
