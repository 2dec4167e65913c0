// The Options dialog over a real plorin.ini and appvars.zoldb in a temporary program folder, the
// start-up notice, About and the program-wide commands through the seams (offscreen).
#include "AppCommands.h"
#include "AppGlobals.h"
#include "CAboutDlg.h"
#include "CDlgDouknow.h"
#include "CDlgOptions.h"
#include "ModalAnswer.h"
#include "SeamDoubles.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Creates the single QApplication that the widget tests need before the first test and destroys it
// after the last; argc and argv are static because QApplication keeps references to them while it
// lives.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_app_options";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// Registering at namespace scope hands the environment to gtest, which owns it and runs its SetUp
// before any test.
const ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Finds a named child widget of the dialog; if the name is missing, the failure is recorded and
// null is returned.
template <typename T>
T* Field(const CDlgOptions& dialog, const char* name)
{
    T* field = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// plorin.ini is stored as GBK; the text is converted to UTF-8 and split on CRLF, with blank lines
// dropped.
QStringList Lines(const TestFolder& folder)
{
    const std::string text = TextCodec::GbkToUtf8(folder.Read("plorin.ini").toStdString());
    return QString::fromStdString(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

// With no plorin.ini in the folder, OK writes every setting with its default.
TEST(Options, AFreshFolderGivesTheGoldenFile)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    CDlgOptions dialog;
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QStringList expected = {
        "[COMMON]", "save_image_when_inspect=0", "save_defect_image_only=1", "remove_all_image_as_start=1",
        "save_log_wins_pos=0", "single_sight_run=1", "copy_sight_window_for_log=0", "show_current_frame_only=0",
        "save_camera_params=0", "max_image_count=27", "max_image_size=10.000000", "log_image_format=2",
        "activate_startup_event=0", "enable_audio_reminder=0", "auto_load_trv_script=0", "log_image_path=logimg",
        "[MVOP]", "save_record=0", "one_file_per_record=0", "record_path=records",
        "[APPEARANCE]", "grid_line_color=0", "grid_line_rows=18", "grid_line_cols=24", "ruler_line_color=0",
        "ruler_space_x=8", "ruler_space_y=8", "measurer_line_color=0", "aligner_line_color=0", "dynamic_roi_color=0",
        "elem2_text_color=0", "blank_frame_color=0", "line_gauge_color=0", "area_gauge_color=0",
        "area_gauge_fill_color=0", "angle_gauge_color=0", "elem2_text_size=22", "show_elem2_text=0",
        "line_gauge_border_type=0", "angle_gauge_border_type=0", "area_gauge_border_type=0", "area_gauge_fill_type=0",
        "inspect_display_font_size=12", "inspcect_display_back_color=16777215", "inspcect_display_text_color=0",
        "inspcect_display_font_name=Arial", "inspcect_display_align_hori=256", "inspcect_display_align_vert=1",
        "inspcect_display_font_style=0",
        "[SIGHT]", "red_magic_force=22", "green_magic_force=22", "blue_magic_force=22", "dynamic_create_elem2=1",
        "dynamic_create_analyze_win=0", "magnifier_size=68", "magnifier_times=20", "auto_trigger_frequence=60",
        "trigger_type=0", "show_frame_info=0", "video_file_duration=55", "video_file_resolution=0",
        "max_video_record_time=24.000000", "auto_create_camera_sight=0",
    };
    // the device tab saves its own sections between the appearance and the sight pages
    QStringList lines = Lines(folder);
    // The lines from [IOMODULE] up to [SIGHT] are cut before comparing, so the device sections are
    // not part of this check.
    const qsizetype device = lines.indexOf("[IOMODULE]");
    const qsizetype sight = lines.indexOf("[SIGHT]");
    ASSERT_GT(device, 0);
    ASSERT_GT(sight, device);
    lines.remove(device, sight - device);
    EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_TRUE(folder.Exists("appvars.zoldb")) << "the variables page's store makes the default file";
}

TEST(Options, CancelAndRestoreThenCancelWriteNothing)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    folder.Write("plorin.ini", "[SIGHT]\r\nred_magic_force=40\r\n[COMMON]\r\nlog_image_format=3\r\n");
    { CDlgOptions first; first.OnOK(); }  // a store file and a full settings file to compare
    // Both files are captured only after the first OK, so later comparisons are against complete
    // files.
    const QByteArray settings = folder.Read("plorin.ini");
    const QByteArray variables = folder.Read("appvars.zoldb");
    // Each of the five tabs in turn: a field edit and a restore of that tab's defaults, then
    // cancel, after which neither file may have changed.
    for (int tab = 0; tab < 5; ++tab) {
        CDlgOptions dialog;
        Field<QLineEdit>(dialog, "edit1164")->setText("77");
        dialog.Tabs()->setCurrentIndex(tab);
        dialog.OnRestoreDefaults();
        dialog.reject();
    }
    EXPECT_EQ(folder.Read("plorin.ini"), settings);
    EXPECT_EQ(folder.Read("appvars.zoldb"), variables);
}

TEST(Options, ABadNumberOnAnyTabWritesNothingAndShowsThatField)
{
    struct Case { const char* field; const char* text; int tab; const char* message; };
    const Case cases[] = {
        {"edit1134", "ten", 0, "请输入一个数字。"},  {"edit1135", "2.5", 0, "请输入一个整数。"},
        {"edit1206", "", 1, "请输入一个整数。"},     {"edit1170", "1e3", 1, "请输入一个整数。"},
        {"edit1164", "12a", 4, "请输入一个整数。"},  {"edit1172", "1,5", 4, "请输入一个数字。"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        ScopedSeamDoubles seams;
        CDlgOptions dialog;
        dialog.show();
        // A valid text on another tab, so the tab the dialog switches to is decided by the bad
        // field alone.
        Field<QLineEdit>(dialog, "edit1133")->setText("elsewhere");  // an edit on another tab
        Field<QLineEdit>(dialog, c.field)->setText(QString::fromLatin1(c.text));
        const size_t before = seams.boxes.asked.size();
        dialog.OnOK();
        // The dialog stays open on a bad number, switches to the tab listed in the case and puts
        // the focus on the bad field.
        EXPECT_TRUE(dialog.isVisible()) << c.field;
        EXPECT_EQ(dialog.Tabs()->currentIndex(), c.tab) << c.field;
        ASSERT_EQ(seams.boxes.asked.size(), before + 1) << c.field;
        EXPECT_EQ(seams.boxes.asked.back().text, QString::fromUtf8(c.message)) << c.field;
        EXPECT_EQ(dialog.focusWidget(), Field<QLineEdit>(dialog, c.field)) << c.field;
        // Nothing is written at all, not even the sections that come before the bad field.
        EXPECT_FALSE(folder.Exists("plorin.ini")) << c.field;
        dialog.reject();
    }
}

TEST(Options, CapsTrimsAndTheSightValues)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    CDlgOptions dialog;
    // 100 is saved as 27 (see max_image_count=27 below) and shown back in the field after OK.
    Field<QLineEdit>(dialog, "edit1135")->setText("100");
    // A blank-only record path falls back to "records", while the log path below is trimmed to
    // "shots".
    Field<QLineEdit>(dialog, "edit1359")->setText("   ");
    Field<QLineEdit>(dialog, "edit1133")->setText("  shots  ");
    // 150 is saved as red_magic_force=100, but SightValues keeps 150, as checked at the end.
    Field<QLineEdit>(dialog, "edit1164")->setText("150");
    Field<QLineEdit>(dialog, "edit1172")->setText(" 1.5 ");
    Field<QSlider>(dialog, "slider1002")->setValue(7);
    dialog.OnOK();
    const QStringList lines = Lines(folder);
    for (const char* line : {"max_image_count=27", "record_path=records", "log_image_path=shots", "red_magic_force=100",
                             "max_video_record_time=1.500000", "magnifier_times=7"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(Field<QLineEdit>(dialog, "edit1135")->text(), "27");
    const SightOptionValues sights = dialog.SightValues();
    EXPECT_EQ(sights.redMagicForce, 150) << "open sights take the value as entered";
    EXPECT_EQ(sights.magnifierSize, 68);
    EXPECT_EQ(sights.magnifierTimes, 7);
}

TEST(Options, RestoreValuesOfEachPage)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    // A magnifier_size of 300 from the file survives restoring tabs 0, 1 and 4, as the last
    // expected line shows.
    folder.Write("plorin.ini", "[SIGHT]\r\nmagnifier_size=300\r\n");
    CDlgOptions dialog;
    Field<QCheckBox>(dialog, "check1044")->setChecked(true);
    for (int tab : {0, 1, 4}) {
        dialog.Tabs()->setCurrentIndex(tab);
        dialog.OnRestoreDefaults();
    }
    dialog.OnOK();
    const QStringList lines = Lines(folder);
    // Restored defaults differ from a fresh file's values, e.g. log_image_format 0 instead of 2
    // and elem2_text_size 16 instead of 22.
    for (const char* line : {"log_image_format=0", "show_current_frame_only=1", "grid_line_color=4",
                             "line_gauge_color=5", "elem2_text_color=6", "area_gauge_fill_type=3",
                             "elem2_text_size=16", "inspcect_display_font_name=黑体", "inspect_display_font_size=36",
                             "inspcect_display_text_color=16711680", "dynamic_create_analyze_win=1",
                             "auto_create_camera_sight=1", "magnifier_size=300"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

TEST(Options, VariableEditsChangeOnlyTheirRecord)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    { CDlgOptions first; first.OnOK(); }
    const QByteArray before = folder.Read("appvars.zoldb");
    // Owned through a pointer so it can be destroyed at a chosen step below, before the store file
    // is read again.
    auto owned = std::make_unique<CDlgOptions>();
    CDlgOptions& dialog = *owned;
    QWidget* page = dialog.findChild<QWidget*>("CPageFieldnameOpts");
    ASSERT_NE(page, nullptr);
    QPushButton* apply = page->findChild<QPushButton*>("button1004");
    auto* list = Field<QListWidget>(dialog, "list1025");
    ASSERT_GT(list->count(), 2);
    const int last = list->count() - 1;
    list->setCurrentRow(last);
    // 40 characters entered; the stored name is cut to 31.
    Field<QLineEdit>(dialog, "edit1096")->setText(QString(40, QLatin1Char('n')));
    Field<QLineEdit>(dialog, "edit1097")->setText("-3");
    Field<QCheckBox>(dialog, "check1143")->setChecked(true);
    apply->click();
    EXPECT_EQ(list->currentRow(), last) << "the edited entry keeps its place and its selection";
    EXPECT_EQ(list->item(last)->text(), QString(31, QLatin1Char('n')));
    EXPECT_EQ(list->count(), last + 1);

    Field<QLineEdit>(dialog, "edit1096")->setText("   ");  // an empty name changes nothing, not the flags
    Field<QCheckBox>(dialog, "check1143")->setChecked(false);
    apply->click();
    dialog.OnOK();
    owned.reset();  // its store holds the file while it lives
    {
        CDlgOptions again;
        auto* shown = Field<QListWidget>(again, "list1025");
        shown->setCurrentRow(last);
        // A second dialog reads back what the first one stored: same count, the shortened name and
        // the ticked flag.
        ASSERT_EQ(shown->count(), last + 1);
        EXPECT_EQ(shown->item(last)->text(), QString(31, QLatin1Char('n')));
        EXPECT_TRUE(Field<QCheckBox>(again, "check1143")->isChecked()) << "the empty name left the flag as it was";
    }

    const QByteArray after = folder.Read("appvars.zoldb");
    // The store file keeps its size, so the edit is located by comparing byte for byte.
    ASSERT_EQ(after.size(), before.size());
    qsizetype first = -1, lastDiff = -1;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            if (first < 0)
                first = i;
            lastDiff = i;
        }
    ASSERT_GE(first, 0);
    // All changed bytes lie within a span of 592 bytes, the bound taken here for one variable
    // record.
    EXPECT_LT(lastDiff - first, 592) << "one variable record changed";
}

TEST(StartupNotice, TickFromTheSettingAndWhatEachCloseWrites)
{
    struct Case { const char* file; bool ticked; };
    // Any number other than 0 ticks the box (1 and 2); an empty value, a missing key or 0 leave it
    // clear.
    const Case cases[] = {{"", false}, {"[COMMON]\r\nshow_douknow=1\r\n", true}, {"[COMMON]\r\nshow_douknow=2\r\n", true},
                          {"[COMMON]\r\nshow_douknow=\r\n", false}, {"[COMMON]\r\nshow_douknow=0\r\n", false}};
    for (const Case& c : cases) {
        TestFolder folder;
        folder.Write("plorin.ini", c.file);
        {
            CDlgDouknow notice;
            EXPECT_EQ(notice.ShowBox()->isChecked(), c.ticked) << c.file;
            notice.reject();  // the close box
        }
        EXPECT_EQ(folder.Read("plorin.ini"), QByteArray(c.file)) << "closing writes nothing";
        CDlgDouknow notice;
        // This button writes the tick state as 1 or 0, so a 2 in the file comes back as 1.
        notice.findChild<QPushButton*>("button1")->click();
        EXPECT_TRUE(QString::fromUtf8(folder.Read("plorin.ini")).contains(c.ticked ? "show_douknow=1" : "show_douknow=0"))
            << c.file;
    }
    EXPECT_TRUE(CDlgDouknow::NoticeText().startsWith(QStringLiteral("主要功能：\r\n")));
    // The notice text contains a line of exactly 73 asterisks between CRLF line ends.
    EXPECT_TRUE(CDlgDouknow::NoticeText().contains(QStringLiteral("\r\n") + QString(73, QLatin1Char('*')) + "\r\n"));
}

TEST(AppCommands, AboutManualsToolsAndPages)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    AppName = QStringLiteral("Velto");
    AppVersion = QStringLiteral("1.0");
    // The version text is built from AppName and AppVersion followed by fixed text.
    EXPECT_EQ(CAboutDlg::VersionText(), QStringLiteral("Velto 1.0版  让机器自己说不！"));
    EXPECT_EQ(CAboutDlg().windowTitle(), QStringLiteral("关于 Velto"));

    // no viewer, no document: the operator is told; then the desktop gets the PDF by its full path
    AppCommands::OpenTutorialPdf(QStringLiteral("zolmanual.pdf"));
    ASSERT_EQ(seams.boxes.asked.size(), 1u);
    EXPECT_EQ(seams.boxes.asked[0].text, QStringLiteral("所要执行的文件没有找到\n"));
    folder.Write("tutorial/zolmanual.pdf", "%PDF");
    AppCommands::OpenTutorialPdf(QStringLiteral("zolmanual.pdf"));
    ASSERT_EQ(seams.launcher.launched.size(), 1u);
    EXPECT_EQ(seams.launcher.launched[0].kind, LaunchRecord::Kind::Document);
    // The document is passed by its full path inside the tutorial folder.
    EXPECT_EQ(seams.launcher.launched[0].target, folder.Path("tutorial/zolmanual.pdf"));
    // with the viewer, the viewer opens the name in the tutorial folder
    folder.Write("tutorial/mupdf", "#!/bin/sh\n");
    AppCommands::OpenTutorialPdf(QStringLiteral("intro2lens.pdf"));
    ASSERT_EQ(seams.launcher.launched.size(), 2u);
    EXPECT_EQ(seams.launcher.launched[1].target, folder.Path("tutorial/mupdf"));
    EXPECT_EQ(seams.launcher.launched[1].arguments, QStringList{"intro2lens.pdf"});
    EXPECT_EQ(seams.launcher.launched[1].workingFolder, folder.Path("tutorial"));

    folder.Write("lampdesk", "#!/bin/sh\n");
    AppCommands::StartLightTool();
    ASSERT_EQ(seams.launcher.launched.size(), 3u);
    EXPECT_EQ(seams.launcher.launched[2].target, folder.Path("lampdesk"));
    EXPECT_EQ(seams.launcher.launched[2].arguments, QStringList{"lampdesk.ini"});
    EXPECT_TRUE(folder.Read("lampdesk.ini").contains("cur_module=wirebox232.dll"));
    // With no motion tool file in the folder, nothing is launched and a second box is shown.
    AppCommands::StartMotionTool();  // no TrvXy here
    EXPECT_EQ(seams.launcher.launched.size(), 3u);
    EXPECT_EQ(seams.boxes.asked.size(), 2u);

    // A file scheme, a javascript scheme, an ftp scheme and an https address without a host are
    // each refused.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "https://"})
        EXPECT_FALSE(AppCommands::OpenWebPage(QString::fromLatin1(refused))) << refused;
    EXPECT_TRUE(AppCommands::OpenWebPage(QStringLiteral("https://www.example.com/velto/examples.htm")));
    EXPECT_EQ(seams.launcher.launched.back().kind, LaunchRecord::Kind::Url);
}

TEST(Screens, EachTabAboutNoticeAndChooserAreDrawnInTheFont)
{
    TestFolder folder;
    ScopedSeamDoubles seams;
    // every character of every caption and label must be in the font, or it shows as a box
    auto checkTexts = [](QWidget* widget, const QString& what) {
        const QFontMetrics metrics(widget->font());
        const QList<QWidget*> children = widget->findChildren<QWidget*>();
        for (QWidget* child : children) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                text = button->text();
            for (const QChar c : text)
                EXPECT_TRUE(c.isSpace() || metrics.inFont(c)) << what.toStdString() << ": " << QString(c).toStdString();
        }
    };
    auto checkDrawn = [](QWidget* widget, const QString& what) {
        // At least 640×480, so even small dialogs give a sizeable sample.
        widget->resize(widget->sizeHint().expandedTo(QSize(640, 480)));
        const QImage image = widget->grab().toImage();
        QSet<QRgb> colours;
        // Samples every third pixel in each direction; more than three distinct colours is taken
        // as drawn content.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 3) << what.toStdString() << " is blank";
        // If QUEL_SCREENSHOT_DIR is set, each grab is also saved there as a PNG.
        const QString dir = qEnvironmentVariable("QUEL_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            image.save(dir + "/" + what + ".png");
    };
    CDlgOptions options;
    // Each tab is grabbed separately, because a grab shows only the current page of the tab
    // widget.
    for (int tab = 0; tab < options.Tabs()->count(); ++tab) {
        options.Tabs()->setCurrentIndex(tab);
        checkDrawn(&options, QStringLiteral("options%1").arg(tab));
    }
    checkTexts(&options, "options");
    CAboutDlg about;
    checkDrawn(&about, "about");
    checkTexts(&about, "about");
    CDlgDouknow notice;
    checkDrawn(&notice, "notice");
    checkTexts(&notice, "notice");
}
