// The inspection report pane: its seven pages, the result count and the result sound.
#include "CPaneReport.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CAppVarsManager.h"
#include "CPageDisp.h"
#include "CPageDispStandby.h"
#include "ProfileKeys.h"
#include "ResultSoundPlayer.h"
#include "Settings.h"

#include <QStackedWidget>

using namespace ProfileKeys;

// The stack holds the standby page first and then the six task pages, so m_pages[t] is the page
// for task type t. Each page is bound to m_state.Page(t) with the same index.
CPaneReport::CPaneReport(QWidget* parent)
    : QDockWidget(QStringLiteral("检测结果"), parent), m_player(std::make_unique<ResultSoundPlayer>(this))
{
    m_stack = new QStackedWidget(this);
    m_standby = new CPageDispStandby(m_stack);
    m_stack->addWidget(m_standby);
    m_pages = {new CPageDispGeneric(m_state.Page(0), m_stack), new CPageDispQualityInspect(m_state.Page(1), m_stack),
               new CPageDispPieceCount(m_state.Page(2), m_stack), new CPageDispMeasure(m_state.Page(3), m_stack),
               new CPageDispClassify(m_state.Page(4), m_stack), new CPageDispAlignPos(m_state.Page(5), m_stack)};
    for (CPageDisp* page : m_pages)
        m_stack->addWidget(page);
    // The pane starts on the standby page until ShowPage picks a task type.
    m_stack->setCurrentWidget(m_standby);
    setWidget(m_stack);
    // Field names load before the appearance, and ReloadFieldNames already syncs each page it
    // reloads.
    ReloadFieldNames();
    LoadAppearance();
}

CPaneReport::~CPaneReport() = default;  // the player goes first: a sound still playing reports nothing

QWidget* CPaneReport::CurrentPageWidget() const { return m_stack->currentWidget(); }

// Only task types 0 to 5 have a page, so any other current type syncs nothing.
void CPaneReport::SyncCurrent()
{
    const int type = m_state.CurrentType();
    if (type >= 0 && type <= 5)
        m_pages[static_cast<std::size_t>(type)]->Sync();
}

// The state is updated first, then the widget. Types outside 0..5 show the standby page, so Page
// is never indexed out of range here.
void CPaneReport::ShowPage(int taskType)
{
    m_state.ShowPage(taskType);
    m_stack->setCurrentWidget(taskType >= 0 && taskType <= 5 ? static_cast<QWidget*>(Page(taskType)) : m_standby);
}

void CPaneReport::ShowInspecting()
{
    m_state.ShowInspecting();
    SyncCurrent();
}

// The sound is posted rather than played, so playback starts only after control is back in the
// event loop. An empty request means there is nothing to play.
void CPaneReport::UpdateResult(CAppVarsManager* vars)
{
    Q_ASSERT(vars);
    if (!vars)
        return;
    const std::optional<ResultSoundRequest> sound = m_state.UpdateResult(*vars);
    SyncCurrent();
    if (sound)
        PostAppMessage(this, MsgPlayResultSound, sound->taskType, sound->pass);
}

void CPaneReport::UndoResult(CAppVarsManager* vars)
{
    Q_ASSERT(vars);
    if (vars && m_state.UndoResult(*vars))
        SyncCurrent();
}

// A sound still playing when the run goes idle is stopped at once, as if it had ended.
void CPaneReport::ShowIdle()
{
    m_state.ShowIdle();
    SyncCurrent();
    if (m_state.Playing())
        OnMediaNotify();
}

void CPaneReport::ShowStandby()
{
    m_state.ShowStandby();
    SyncCurrent();
}

void CPaneReport::LoadAppearance()
{
    const ReportAppearance appearance = ReadReportAppearance();
    m_state.ApplyAppearance(appearance, ReadProfileInt(kEnableAudioReminder) != 0);
    for (CPageDisp* page : m_pages)
        page->ApplyAppearance(appearance);
}

void CPaneReport::ReloadFieldNames()
{
    const std::string path = (AppFolder + QStringLiteral("/appvars.zoldb")).toStdString();
    // Type 0, the generic page, is left out; the other five reload their labels from appvars.zoldb
    // and then redraw.
    for (int type : {3, 2, 1, 5, 4}) {
        m_state.Page(type).ReloadFieldNames(path);
        Page(type)->Sync();
    }
}

// Events that are not app messages go to the base class. App messages other than the two handled
// here are dropped.
void CPaneReport::customEvent(QEvent* event)
{
    auto* message = dynamic_cast<CAppMessageEvent*>(event);
    if (!message)
        return QDockWidget::customEvent(event);
    if (message->Message() == MsgPlayResultSound)
        OnPlayResultSound(static_cast<int>(message->WParam()), static_cast<int>(message->LParam()));
    else if (message->Message() == MsgMediaNotify)
        OnMediaNotify();
}

// Only one sound plays at a time, and a request that arrives while one plays is ignored. A Play
// result of 0 counts as started; any other result leaves the pane not playing, so the next request
// tries again.
void CPaneReport::OnPlayResultSound(int taskType, int pass)
{
    if (m_state.Playing())
        return;
    if (m_player->Play(ResultSoundFile(AppFolder, taskType, pass)) == 0)
        m_state.SetPlaying(true);
}

// Stops the player and clears the flag, whether the notice came from the player's end or from
// ShowIdle.
void CPaneReport::OnMediaNotify()
{
    m_player->Stop();
    m_state.SetPlaying(false);
}
