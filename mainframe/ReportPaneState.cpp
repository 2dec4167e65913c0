// The report pane's page switch, result count and result sound requests.
#include "ReportPaneState.h"

#include "CAppVarsManager.h"
#include "ProfileKeys.h"
#include "Settings.h"

#include <cassert>

using namespace ProfileKeys;

int ReportAlignFlags(int horizontal, int vertical)
{
    // Any unlisted value falls back to left and top. For example, horizontal 512 with vertical 2
    // gives 2 | 0x10 = 0x12, and 0 with 0 gives 1 | 8.
    const int h = horizontal == 512 ? 2 : horizontal == 1024 ? 4 : 1;
    const int v = vertical == 2 ? 0x10 : vertical == 4 ? 0x20 : 8;
    return h | v;
}

ReportAppearance ReadReportAppearance()
{
    ReportAppearance a;
    a.fontSize = ReadProfileInt(kInspectDisplayFontSize);
    // The stored signed integer is reinterpreted bit for bit as a COLORREF.
    a.backColour = static_cast<std::uint32_t>(ReadProfileInt(kInspectDisplayBackColor));
    a.textColour = static_cast<std::uint32_t>(ReadProfileInt(kInspectDisplayTextColor));
    a.alignFlags = ReportAlignFlags(ReadProfileInt(kInspectDisplayAlignHori), ReadProfileInt(kInspectDisplayAlignVert));
    a.style = ReadProfileInt(kInspectDisplayFontStyle);
    a.face = ReadProfileText(kInspectDisplayFontName);
    return a;
}

QString ResultSoundFile(const QString& programFolder, int taskType, int pass)
{
    // Every task type other than 1 gets T1. Quality results pick G1 when passed and N1 when
    // failed.
    const char* name = taskType != 1 ? "T1" : pass ? "G1" : "N1";
    return programFolder + QStringLiteral("/resource/wavs/%1.wav").arg(QLatin1String(name));
}

ReportPaneState::ReportPaneState()
    : m_pages{ResultPageModel(0), ResultPageModel(1), ResultPageModel(2), ResultPageModel(3), ResultPageModel(4),
              ResultPageModel(5)}
{
    for (ResultPageModel& page : m_pages)
        page.InitDialog();
}

ResultPageModel* ReportPaneState::CurrentPage()
{
    // Values outside 0 to 5 stand for the standby page, which has no model.
    return m_currentType >= 0 && m_currentType <= 5 ? &Page(m_currentType) : nullptr;
}

void ReportPaneState::ShowInspecting()
{
    m_resultCount = 0;
    if (ResultPageModel* page = CurrentPage())
        page->ShowInspecting();
}

std::optional<ResultSoundRequest> ReportPaneState::UpdateResult(const CAppVarsManager& vars)
{
    ++m_resultCount;  // counted even when no page takes it
    ResultPageModel* page = CurrentPage();
    // A result of another category is still counted but does not change the shown page.
    if (page && vars.GetCategory() == m_currentType)
        page->UpdateResult(m_resultCount, vars);
    // The sound is suppressed while one is playing or when the reminder is off. The count and the
    // page have already been updated.
    if (m_playing || !m_audioReminder)
        return std::nullopt;
    const int type = vars.GetCategory();
    // Only quality results can pass, and only when the "good" value is exactly "true".
    const int pass = type == 1 && vars.GetValueText("good", -1) == "true" ? 1 : 0;
    return ResultSoundRequest{type, pass};
}

bool ReportPaneState::UndoResult(const CAppVarsManager& vars)
{
    ResultPageModel* page = CurrentPage();
    if (m_resultCount <= 0 || !page || vars.GetCategory() != m_currentType)
        return false;
    --m_resultCount;
    page->UndoResult(vars);
    return true;
}

void ReportPaneState::ShowIdle()
{
    if (ResultPageModel* page = CurrentPage())
        page->ShowIdle();
}

void ReportPaneState::ShowStandby()
{
    if (ResultPageModel* page = CurrentPage())
        page->ShowStandby();
    // The count is reset after the page has gone to standby, so the next run counts from 1.
    m_resultCount = 0;
}

void ReportPaneState::ApplyAppearance(const ReportAppearance& appearance, bool audioReminder)
{
    for (ResultPageModel& page : m_pages)
        page.SetConfiguredTextColour(appearance.textColour);
    m_audioReminder = audioReminder;
}
