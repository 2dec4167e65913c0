// The sight navigator over a running program: texts and item data, renames, deletes, look-ups by
// exact name and the element menu; a picked thumbnail, and the key-up shortcuts.
#include "EditingFixture.h"

#include "CDlgRename.h"
#include "CNaviImage.h"
#include "CPageThumbImage.h"
#include "CPaneOutput.h"
#include "CPaneNavigate.h"
#include "Marks.h"
#include "SightCommands.h"
#include "SightTypes.h"
#include "TempFiles.h"
#include "ZkImageFile.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Adds look-ups into the navigator pane, keyed by sight 0's name, to the editing fixture.
class NavigatorTest : public EditingTest {
protected:
    CPaneNavigate* Pane() const { return m_frame->Navigator(); }
    QString SightName() const { return Sight()->GetSightName(); }
    // The tree item of an element under sight 0, by category and exact name, or null when absent.
    QTreeWidgetItem* Item(int category, const QString& name) const
    {
        return Pane()->FindElementItem(SightName(), category, name);
    }
    // A rename dialog answered with a name: OK is pressed; a refused name leaves it open, so it is cancelled.
    static std::function<void(QDialog*)> TypeName(const QString& name)
    {
        // Any dialog other than the rename dialog is left untouched by this answer.
        return [name](QDialog* dialog) {
            if (auto* rename = qobject_cast<CDlgRename*>(dialog)) {
                rename->NameEdit()->setText(name);
                rename->OnOK();
            }
        };
    }
};

}  // namespace

TEST_F(NavigatorTest, TextsAndItemDataOfSightsAndElements)
{
    QTreeWidget* tree = Pane()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The root's text carries the sight name in lower case.
    EXPECT_EQ(root->text(0), QStringLiteral("视场[mockgrab]:%1").arg(SightName().toLower()));
    // The root's data is 0x1000 ORed with the device index; device 2, for example, would give
    // 0x1002.
    EXPECT_EQ(root->data(0, CPaneNavigate::kDataRole).toInt(), 0x1000 | Sight()->GetDeviceIndex());
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("二次元"));
    EXPECT_EQ(root->child(2)->data(0, CPaneNavigate::kDataRole).toInt(), 0x9000);

    CCaliber* tool = Model()->CreateTool(358, true);
    View()->AddMark(new CLabel, QStringLiteral("m"), true);
    // Events are processed so that queued pane updates reach the tree before the look-ups.
    QCoreApplication::processEvents();
    QTreeWidgetItem* toolItem = Item(EC_TOOL, QString::fromStdString(tool->GetName()));
    ASSERT_TRUE(toolItem);
    EXPECT_TRUE(toolItem->text(0).endsWith(QStringLiteral(":") + QString::fromStdString(tool->GetName())));
    EXPECT_EQ(toolItem->data(0, CPaneNavigate::kDataRole).toInt(), EC_TOOL);
    ASSERT_TRUE(Item(EC_MARK, QStringLiteral("m1")));
    EXPECT_EQ(Item(EC_MARK, QStringLiteral("m1"))->text(0), QStringLiteral("文本标签:m1"));

    // Delete through the edit command: the model and the tree lose it together
    Model()->SelectUC(tool, false);
    m_frame->ExecuteCommand(ID_EDIT_DELETE_CURRENT);
    EXPECT_FALSE(Item(EC_TOOL, QStringLiteral("blob1")));
    EXPECT_EQ(root->child(2)->childCount(), 0);
}

TEST_F(NavigatorTest, ExactNamesTellS1FromS10AndBlob1FromBlob10)
{
    Pane()->AddSight(QStringLiteral("Mockgrab"), QStringLiteral("s10"), 3);
    Pane()->AddSight(QStringLiteral("Mockgrab"), QStringLiteral("s1"), 4);
    Pane()->AddElement(QStringLiteral("s1"), EC_TOOL, QStringLiteral("物体提取:blob10"));
    Pane()->AddElement(QStringLiteral("s1"), EC_TOOL, QStringLiteral("物体提取:blob1"));
    // Removing blob1 must leave blob10, because matching uses whole names, not prefixes.
    Pane()->RemoveElement(QStringLiteral("s1"), EC_TOOL, QStringLiteral("blob1"));
    ASSERT_TRUE(Pane()->FindElementItem(QStringLiteral("s1"), EC_TOOL, QStringLiteral("blob10")));
    EXPECT_FALSE(Pane()->FindElementItem(QStringLiteral("s1"), EC_TOOL, QStringLiteral("blob1")));
    Pane()->RemoveSight(QStringLiteral("S1"));  // case-folded
    EXPECT_TRUE(Pane()->FindSightItem(QStringLiteral("s10")));
    EXPECT_FALSE(Pane()->FindSightItem(QStringLiteral("s1")));
    Pane()->RemoveElement(QStringLiteral("nosight"), EC_TOOL, QStringLiteral("x"));  // nothing, no assertion
    Pane()->RemoveSight(QStringLiteral("s10"));
    // After s1 and s10 are removed, only the fixture's own sight remains.
    EXPECT_EQ(Pane()->Tree()->topLevelItemCount(), 1);
}

TEST_F(NavigatorTest, RenamesChangeModelAndTreeByTheRenameRules)
{
    Model()->CreateTool(358, true);
    Model()->CreateTool(358, true);
    const QString first = QString::fromStdString(Model()->GetToolList()[0]->GetName());
    const QString second = QString::fromStdString(Model()->GetToolList()[1]->GetName());
    struct Case {
        const char* typed;
        bool renamed;
        const char* stored;
        const char* message;
    };
    // Accepted names are stored in lower case and cut to 24 characters: the 30-character name
    // keeps its first 24. A leading digit or a space is refused with a message.
    const Case cases[] = {
        {"Tool_1", true, "tool_1", nullptr},
        {"1abc", false, "", "名称含不规范字符"},
        {"a b", false, "", "名称含不规范字符"},
        {"abcdefghijklmnopqrstuvwxyz1234", true, "abcdefghijklmnopqrstuvwx", nullptr},
    };
    // current follows the tool through accepted renames; a refused case keeps the old name.
    QString current = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so that only this case's messages are checked.
        m_seams.boxes.asked.clear();
        ModalAnswer answer(TypeName(QString::fromUtf8(c.typed)));
        Pane()->DoCommand(Item(EC_TOOL, current), CPaneNavigate::kCmdRename);
        if (!c.renamed) {
            ASSERT_FALSE(m_seams.boxes.asked.empty());
            EXPECT_EQ(m_seams.boxes.asked.back().text, QString::fromUtf8(c.message));
            EXPECT_TRUE(Item(EC_TOOL, current));
            continue;
        }
        current = QString::fromUtf8(c.stored);
        ASSERT_TRUE(Item(EC_TOOL, current));
        EXPECT_TRUE(Item(EC_TOOL, current)->text(0).endsWith(QStringLiteral(":") + current));
        EXPECT_TRUE(Model()->FindElement(SL_TOOL, current));
    }
    m_seams.boxes.asked.clear();
    // Renaming to the other tool's name must be refused with a clash message.
    ModalAnswer clash(TypeName(second));
    Pane()->DoCommand(Item(EC_TOOL, current), CPaneNavigate::kCmdRename);
    ASSERT_FALSE(m_seams.boxes.asked.empty());
    EXPECT_EQ(m_seams.boxes.asked.back().text, QStringLiteral("名称发生冲突"));
}

TEST_F(NavigatorTest, SightRenameFindsTheSightByItsRealNameAndDeleteRemovesTheRoot)
{
    {
        ModalAnswer answer(TypeName(QStringLiteral("Cam_A")));
        Pane()->DoCommand(Pane()->Tree()->topLevelItem(0), CPaneNavigate::kCmdRename);
    }
    // Sight names are stored in lower case.
    EXPECT_EQ(SightName(), QStringLiteral("cam_a"));
    QTreeWidgetItem* root = Pane()->FindSightItem(QStringLiteral("cam_a"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("视场[mockgrab]:cam_a"));

    Model()->CreateTool(358, true);
    const QString name = QString::fromStdString(Model()->GetToolList()[0]->GetName());
    ProjectModified = false;
    Pane()->DoCommand(Item(EC_TOOL, name), CPaneNavigate::kCmdDeleteElement);
    EXPECT_TRUE(Model()->GetToolList().empty());
    EXPECT_FALSE(Item(EC_TOOL, name));
    EXPECT_TRUE(ProjectModified);

    // The Yes answers the confirmation asked before the sight is deleted.
    m_seams.boxes.answers.push_back(MsgAnswer::Yes);
    Pane()->DoCommand(root, CPaneNavigate::kCmdDeleteSight);
    EXPECT_EQ(m_app->GetSightCount(), 0);
    EXPECT_EQ(Pane()->Tree()->topLevelItemCount(), 0);
}

TEST_F(NavigatorTest, ElementMenuShowsHideOrShowAndIsGreyedWhileLocked)
{
    CCaliber* tool = Model()->CreateTool(358, true);
    QTreeWidgetItem* item = Item(EC_TOOL, QString::fromStdString(tool->GetName()));
    ASSERT_TRUE(item);
    // Returns the text and enabled state of the action whose data equals id, or an empty text and
    // false.
    auto textOf = [](QMenu* menu, int id) {
        for (QAction* action : menu->actions())
            if (action->data().toInt() == id)
                return std::make_pair(action->text(), action->isEnabled());
        return std::make_pair(QString(), false);
    };
    std::unique_ptr<QMenu> menu(Pane()->CreateContextMenu(item));
    ASSERT_TRUE(menu);
    EXPECT_EQ(textOf(menu.get(), CPaneNavigate::kCmdToggleVisible), std::make_pair(QStringLiteral("隐藏"), true));
    Pane()->DoCommand(item, CPaneNavigate::kCmdToggleVisible);
    EXPECT_FALSE(tool->IsVisible());
    menu.reset(Pane()->CreateContextMenu(item));
    EXPECT_EQ(textOf(menu.get(), CPaneNavigate::kCmdToggleVisible).first, QStringLiteral("显示"));
    // While locked, options, rename, delete and the visibility toggle must all be disabled.
    m_frame->ExecuteCommand(ID_EDIT_LOCK);
    menu.reset(Pane()->CreateContextMenu(item));
    for (int id : {CPaneNavigate::kCmdElementOptions, CPaneNavigate::kCmdRename, CPaneNavigate::kCmdDeleteElement,
                   CPaneNavigate::kCmdToggleVisible})
        EXPECT_FALSE(textOf(menu.get(), id).second) << id;
    EXPECT_EQ(Pane()->CreateContextMenu(Pane()->Tree()->topLevelItem(0)->child(0)), nullptr) << "no menu on a group";
}

TEST_F(NavigatorTest, APickedThumbnailLoadsIntoTheIdleSightAndNothingDuringARun)
{
    const QString imagePath = m_folder.Path(QStringLiteral("grab.bmp"));
    ZkImage grabbed = zkCreateImage(RIT_RGB, 40, 30);
    zkSetPixelEx(grabbed, 0xFF0000FF);  // blue
    ASSERT_TRUE(zkSaveImage(grabbed, imagePath.toUtf8().constData(), "bmp"));
    // The thumbnail goes at this sight's temp path for index 77. Its side file holds the full
    // image's path followed by a NUL byte.
    const QString thumb = FormatTempImagePath(SightName(), 77);
    ASSERT_TRUE(zkSaveImage(grabbed, thumb.toUtf8().constData(), "bmp"));
    zkDestroyImage(grabbed);
    QFile side(ThumbnailSideFile(thumb));
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.write(imagePath.toUtf8() + QByteArray(1, '\0'));
    side.close();

    CNaviImage* strip = m_frame->OutputPane()->ThumbPage()->Strip();
    // The strip is sized and laid out before loading, so that Slots()[0] has a position to click.
    strip->SetSightFormat(RIT_RGBA, 600, 100);
    strip->SetDisplaySize(600, 100, 0);
    strip->LayoutSlots();
    strip->LoadFolder(SightName(), true);
    ASSERT_EQ(strip->Files().size(), 1u);
    const __ni_navi_node_& slot = strip->Slots()[0];
    // The event parameter packs x into the low 16 bits and y above them; a slot at (10,20) gives
    // 15 | (25 << 16).
    const std::intptr_t at = (slot.left + 5) | ((slot.top + 5) << 16);
    auto pixel = [this] { return Model()->GetPixelColor(5, 5); };

    RunState = 1;
    // The same event is sent with RunState 1 and then 0; only the idle send may load the image.
    strip->EventProc(nullptr, 66, 0, at);
    QCoreApplication::processEvents();
    EXPECT_NE(pixel(), 0x0000FFu) << "nothing during a run";
    RunState = 0;
    strip->EventProc(nullptr, 66, 0, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixel(), 0x0000FFu) << "the full image is in the sight";
}

TEST_F(NavigatorTest, KeyUpShortcutsPasteOnceAndDeleteOnlyInEditingModes)
{
    CCaliber* tool = Model()->CreateTool(358, true);
    Model()->SelectUC(tool, false);
    QTest::keyClick(Canvas(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyPress(Canvas(), Qt::Key_V, Qt::ControlModifier);
    // A synthetic auto-repeat release must not paste; only the real release does.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString(), true);  // auto-repeat
    QCoreApplication::sendEvent(Canvas(), &repeat);
    EXPECT_EQ(Model()->GetToolList().size(), 1u) << "a held key does not repeat";
    QTest::keyRelease(Canvas(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Model()->GetToolList().size(), 2u);
    QTest::keyClick(Canvas(), Qt::Key_V);
    EXPECT_EQ(Model()->GetToolList().size(), 2u) << "V without Control does nothing";

    // In mode 33183 Delete leaves the tool; back in inspection mode, Ctrl+Delete removes it.
    SwitchMode(33183);  // ROI analysis
    Model()->SelectUC(tool, false);
    QTest::keyClick(Canvas(), Qt::Key_Delete);
    EXPECT_EQ(Model()->GetToolList().size(), 2u);
    SwitchMode(kModeInspect);
    Model()->SelectUC(tool, false);
    QTest::keyClick(Canvas(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Model()->GetToolList().size(), 1u);
}
