// Start-up and shut-down of the program.
#include "CQuelmarkApp.h"

#include "AppGlobals.h"
#include "CDlgTrigger.h"
#include "CMainFrame.h"
#include "CRegRelateExt.h"
#include "CUCEditHelper.h"
#include "DesktopLauncher.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StartupSettings.h"
#include "TempFiles.h"
#include "CDlgVarViewer.h"
#include "CPageFieldnameOpts.h"
#include "WidgetFileDialogHost.h"
#include "WidgetMessageBoxHost.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QWindow>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QSocketNotifier>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Texts of the start-up failures that cannot happen here (sockets and the component runtime need
// no set-up on this platform) but that the start-up shows should they ever fail.
[[maybe_unused]] constexpr char kSocketInitFailedText[] = "Windows 套接字初始化失败。";
[[maybe_unused]] constexpr char kOleInitFailedText[] = "OLE 初始化失败。请确保 OLE 库是正确的版本。";

constexpr int kWindowMapWaitMs = 2000;  // a display that never shows the window must not stop start-up

int g_signalPipe[2] = {-1, -1};  // written by the signal handler, read on the GUI thread

// Async-signal-safe: one write to a non-blocking socket, errno kept for the code it interrupted.
void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// The first argument that is not a switch: the project file to open.
QString ProjectFileArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            return arguments[i];
    return QString();
}

}  // namespace

CQuelmarkApp::CQuelmarkApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("quelmark"));
    // Qt has just set every locale category from the environment; numbers in files and scripts
    // (the C library's and Lua's conversions included) must not take a decimal comma
    std::setlocale(LC_NUMERIC, "C");
}

CQuelmarkApp::~CQuelmarkApp()
{
    SetMessageBoxHost(nullptr);
    SetFileDialogHost(nullptr);
    SetProgramLauncher(nullptr);
}

CQuelmarkApp* CQuelmarkApp::Instance() { return qobject_cast<CQuelmarkApp*>(QCoreApplication::instance()); }

int CQuelmarkApp::Run()
{
    if (InitInstance() && !m_terminating)
        exec();
    // after a signal every event loop has ended without the main frame's close: it runs here
    if (m_terminating && m_mainFrame)
        m_mainFrame->CloseWithoutQuestions();
    return ExitInstance();
}

bool CQuelmarkApp::InitInstance()
{
    WatchTerminationSignals();
    AppFolder = ComputeAppFolder(applicationFilePath(), QString::fromLatin1(kAppTitle), QDir::currentPath());
    if (!CheckSingleInstance())
        return false;
    LoadRunSettings();
    InstallQtTranslation();
    if (QFileInfo::exists(ProgramIconPath()))
        setWindowIcon(QIcon(ProgramIconPath()));
    // only the lock holder clears: another start never touches this instance's files
    DeleteStaleProgramSaveCopies(AppFolder);
    CreateTempFolder(AppFolder + QStringLiteral("/tmp"));
    DeleteProgramTempFiles(AppFolder + QStringLiteral("/tmp"));

    m_messageBoxes = std::make_unique<WidgetMessageBoxHost>(QString::fromLatin1(kAppTitle));
    SetMessageBoxHost(m_messageBoxes.get());
    m_fileDialogs = std::make_unique<WidgetFileDialogHost>();
    SetFileDialogHost(m_fileDialogs.get());
    m_launcher = std::make_unique<DesktopLauncher>();
    SetProgramLauncher(m_launcher.get());
    m_triggerPrompt = std::make_unique<DlgTriggerPromptHost>();
    SetTriggerPromptHost(m_triggerPrompt.get());
    // the options' variable page looks names up in the script layer's viewer
    CPageFieldnameOpts::SetViewerOpener([](QWidget* parent, CAppVarsManager& store, int taskType) {
        CDlgVarViewer viewer(parent);
        viewer.m_store = &store;
        viewer.m_category = taskType;
        viewer.exec();
    });

    if (m_terminating)
        return true;  // a signal during the steps above: nothing stands that needs closing

    m_exitCode = 1;  // until the main frame stands
    m_mainFrame = std::make_unique<CMainFrame>();
    if (!m_mainFrame->LoadFrame())
        return false;
    m_exitCode = 0;
    m_mainFrame->showMaximized();
    m_frameShown = true;
    if (m_raisePending)
        BringMainFrameToFront();
    if (ShowStartupNotice) {
        // over the shown window, before the sights: let the window map and paint first
        const QDeadlineTimer mapped(kWindowMapWaitMs);
        while (!m_terminating && !mapped.hasExpired() &&
               !(m_mainFrame->windowHandle() && m_mainFrame->windowHandle()->isExposed()))
            processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
        processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!m_terminating)
            m_mainFrame->OpenStartupNotice();
    }
    if (m_terminating)
        return true;  // ended while the notice showed: no sights, no restore, nothing saved

    OpenStartupSights();
    m_mainFrame->ApplyMenuCustomisation();
    m_mainFrame->RestoreToolWindowState();
    RegisterFileAssociation(QStringLiteral("ybx"));
    return true;
}

void CQuelmarkApp::InstallQtTranslation()
{
    // Qt's own buttons ("是(&Y)", "否(&N)") in the program's language, whatever LANG says
    m_qtTranslator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (m_qtTranslator->load(QStringLiteral("qtbase_zh_CN"), folder))
        installTranslator(m_qtTranslator.get());
    else
        std::fprintf(stderr, "quelmark: %s/qtbase_zh_CN.qm not found; Qt's own texts stay in English\n",
                     qPrintable(folder));
}

QString CQuelmarkApp::ProgramIconPath() { return AppFolder + QStringLiteral("/resource/quelmark.svg"); }

void CQuelmarkApp::RegisterFileAssociation(const QString& extension)
{
    const QString icon = QFileInfo(ProgramIconPath()).absoluteFilePath();
    CRegRelateExt association;
    association.RegisterExtension(QLatin1Char('.') + extension, applicationFilePath(),
                                  QFileInfo::exists(icon) ? icon : QString());
}

int CQuelmarkApp::ExitInstance()
{
    SetTriggerPromptHost(nullptr);
    m_triggerPrompt.reset();
    m_mainFrame.reset();
    ClearElementClipboards();  // their clones go while the element classes still work
    SetMessageBoxHost(nullptr);
    SetFileDialogHost(nullptr);
    SetProgramLauncher(nullptr);
    m_singleInstance.reset();
    return m_exitCode;
}

bool CQuelmarkApp::CheckSingleInstance()
{
    const QString program = QFileInfo(applicationFilePath()).completeBaseName();
    m_singleInstance = std::make_unique<SingleInstance>(SingleInstance::InstanceKey(program));
    connect(m_singleInstance.get(), &SingleInstance::ActivationRequested, this, &CQuelmarkApp::BringMainFrameToFront);
    switch (m_singleInstance->Check()) {
    case SingleInstance::Start::First: return true;
    case SingleInstance::Start::Activated: m_exitCode = 0; return false;  // the running instance carries on
    case SingleInstance::Start::NoAnswer: break;
    }
    std::fprintf(stderr, "%s: another instance holds %s but did not answer; not starting a second one\n",
                 qPrintable(program), qPrintable(m_singleInstance->LockPath()));
    m_exitCode = 3;
    return false;
}

void CQuelmarkApp::LoadRunSettings() { ::LoadRunSettings(); }

void CQuelmarkApp::OpenStartupSights()
{
    const QString project = ProjectFileArgument(arguments());
    if (project.isEmpty())
        m_mainFrame->CreateStartupCameraSights(0);
    else
        m_mainFrame->ReadProjectFile(project);  // it reports its own errors
}

void CQuelmarkApp::BringMainFrameToFront()
{
    if (!m_mainFrame || !m_frameShown) {
        m_raisePending = true;  // raised once the window stands
        return;
    }
    if (m_mainFrame->isMinimized() || !m_mainFrame->isVisible()) {
        // restore keeps a maximised window maximised
        m_mainFrame->setWindowState(m_mainFrame->windowState() & ~Qt::WindowMinimized);
        m_mainFrame->show();
    }
    m_mainFrame->raise();
    m_mainFrame->activateWindow();
    if (QWidget* popup = activeModalWidget())
        popup->activateWindow();
    qInfo("quelmark: a later start brought this instance to the front");
}

void CQuelmarkApp::WatchTerminationSignals()
{
    // SIGTERM (session end, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal went away) end the
    // program through the main frame's close; the handler only writes a byte, the rest runs here
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[1], F_SETFL, ::fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);  // never blocks the handler
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], bytes, sizeof bytes);
        OnTerminationRequested();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void CQuelmarkApp::OnTerminationRequested()
{
    if (m_terminating)
        return;
    m_terminating = true;
    if (m_mainFrame)
        m_mainFrame->EndQuestions();  // a save question now open is not an answer
    installEventFilter(this);         // a dialog that opens from here on closes at once
    for (QWidget* window : topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
    // ends the main loop and every modal loop nested in it (the notice's before the main one
    // exists); a loop started while this holds returns at once. Run() then closes the main frame.
    exit(0);
}

bool CQuelmarkApp::eventFilter(QObject* watched, QEvent* event)
{
    if (m_terminating && event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    return QApplication::eventFilter(watched, event);
}
