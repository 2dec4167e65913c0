// The program-wide commands: Options, About, the manuals and tutorials, the tool programs, the
// online pages and Exit.
#include "CQuelmarkApp.h"

#include "AppCommands.h"
#include "AppGlobals.h"
#include "CAboutDlg.h"
#include "CChildFrame.h"
#include "CChildView.h"
#include "CDlgOptions.h"
#include "CMainFrame.h"
#include "CPaneReport.h"
#include "CSightView.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "StartupSettings.h"

namespace {

// The enabled state for the UI update; 0 means disabled, and -1 from AppCommandUi means the id is
// not handled here.
constexpr int kUiEnabled = 1;

// The ids handled here; they arrive through the default branch of OnCmdMsg.
enum Command {
    kCmdAbout = 57664,
    kCmdExit = 32842,
    kCmdOnlineManual = 32866,
    kCmdOptions = 32841,
    kCmdUserManual = 33353,
    kCmdTutorialThemes = 33340,
    kCmdLightTool = 33425,
    kCmdMotionTool = 33427,
    kCmdLensIntro = 33434,
    kCmdLightIntro = 33433,
    kCmdOnlineTutorial = 33442,
    kCmdOnlineSamples = 33443,
    kCmdDownloadPdfReader = 33444,
    kCmdDownloadHelp = 33445,
};

}  // namespace

// Returns true when the id was handled; false lets the caller treat the command as unknown.
bool CQuelmarkApp::OnAppCommand(int id)
{
    using namespace ProfileKeys;
    // The URL constants are Latin-1 text and are turned into a QString for OpenWebPage.
    auto web = [](const char* url) { AppCommands::OpenWebPage(QString::fromLatin1(url)); };
    switch (id) {
    case kCmdAbout: OnAppAbout(); return true;
    case kCmdExit: OnExit(); return true;
    case kCmdOptions: OnOptions(); return true;
    case kCmdUserManual: AppCommands::OpenTutorialPdf(QStringLiteral("zolmanual.pdf")); return true;
    case kCmdLensIntro: AppCommands::OpenTutorialPdf(QStringLiteral("intro2lens.pdf")); return true;
    case kCmdLightIntro: AppCommands::OpenTutorialPdf(QStringLiteral("intro2light.pdf")); return true;
    case kCmdTutorialThemes: AppCommands::OpenTutorialThemes(); return true;
    case kCmdLightTool: AppCommands::StartLightTool(); return true;
    case kCmdMotionTool: AppCommands::StartMotionTool(); return true;
    case kCmdOnlineManual: web(kOnlineManualUrl); return true;
    case kCmdOnlineTutorial: web(kOnlineTutorialUrl); return true;
    case kCmdOnlineSamples: web(kOnlineSamplesUrl); return true;
    case kCmdDownloadPdfReader: web(kPdfReaderDownloadUrl); return true;
    case kCmdDownloadHelp: web(kHelpDownloadUrl); return true;
    default: return false;
    }
}

int CQuelmarkApp::AppCommandUi(int id) const
{
    switch (id) {
    // Options is enabled only when RunState is 0; the two tool programs are enabled for any
    // RunState other than 2.
    case kCmdOptions: return RunState.load() == 0 ? kUiEnabled : 0;
    case kCmdLightTool:
    case kCmdMotionTool: return RunState.load() != 2 ? kUiEnabled : 0;
    case kCmdAbout:
    case kCmdExit:
    case kCmdOnlineManual:
    case kCmdUserManual:
    case kCmdTutorialThemes:
    case kCmdLensIntro:
    case kCmdLightIntro:
    case kCmdOnlineTutorial:
    case kCmdOnlineSamples:
    case kCmdDownloadPdfReader:
    case kCmdDownloadHelp: return kUiEnabled;
    // -1 marks an id this table does not cover.
    default: return -1;
    }
}

void CQuelmarkApp::OnAppAbout()
{
    CAboutDlg about(m_mainFrame.get());
    about.exec();
}

void CQuelmarkApp::OnExit()
{
    Q_ASSERT(m_mainFrame);
    if (m_mainFrame)
        m_mainFrame->close();  // stops a run and offers to save, as the close button does
}

void CQuelmarkApp::OnOptions()
{
    SightOptionValues sightValues;
    {
        CDlgOptions options(m_mainFrame.get());
        if (options.exec() != QDialog::Accepted)
            return;
        // The sight values are copied out here, because the dialog is destroyed at the closing
        // brace.
        sightValues = options.SightValues();
    }  // its variables store lets go of the file, which the result pages read next
    // Without a main frame or report pane, the report reloads are skipped but the run settings and
    // the sights are still updated.
    CPaneReport* report = m_mainFrame ? m_mainFrame->ReportPane() : nullptr;
    if (report)
        report->ReloadFieldNames();  // task types 3, 2, 1, 5 and 4
    // The run settings are reloaded after the field names and before the report's appearance.
    ReloadRunSettingsAfterOptions();
    if (report)
        report->LoadAppearance();
    ApplyOptionsToSights(sightValues);
}

void CQuelmarkApp::ApplyOptionsToSights(const SightOptionValues& values)
{
    // Each open sight gets the same values, then its child view reloads its appearance and its
    // sight view is refreshed.
    for (CChildFrame* sight : m_sights) {
        sight->ApplySightOptions(values);
        if (CChildView* view = sight->GetChildView())
            view->LoadAppearance();
        if (CSightView* sightView = sight->GetSightView())
            sightView->Refresh(3);
    }
}
