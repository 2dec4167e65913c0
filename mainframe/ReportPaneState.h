// The report pane's logic: which page shows, the result count, the sound to request and the appearance.
#pragma once

#include "ResultPageModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class CAppVarsManager;

/// The display appearance of the pages' status labels, as the settings file holds it.
struct ReportAppearance {
    int fontSize = 12;
    std::uint32_t backColour = 0xFFFFFF;  ///< COLORREF
    std::uint32_t textColour = 0;         ///< COLORREF
    int alignFlags = 1 | 8;               ///< the label's: 1/2/4 left/centre/right, 8/0x10/0x20 top/middle/bottom
    int style = 0;                        ///< 1 bold, 2 italic, 4 underline, 8 strike-out, 0x200 own background
    QString face = QStringLiteral("Arial");
};

/// The label flags of the stored alignments: 512 centre, 1024 right, else left; 1 top, 2 middle,
/// 4 bottom, else top.
int ReportAlignFlags(int horizontal, int vertical);
/// Reads the section's keys anew (thread: GUI).
ReportAppearance ReadReportAppearance();

/// A result sound the pane should post to itself: the task type and the pass flag.
struct ResultSoundRequest {
    int taskType = 0;
    int pass = 0;
};
/// The file of a result sound below the program folder: G1/N1 for quality, T1 otherwise.
QString ResultSoundFile(const QString& programFolder, int taskType, int pass);

/// Thread: GUI. The store handed in is read only during the call.
class ReportPaneState {
public:
    ReportPaneState();

    /// 0..5: that page; any other value: the standby page. The value is kept as it is.
    void ShowPage(int taskType) { m_currentType = taskType; }
    int CurrentType() const { return m_currentType; }
    /// The page shown, or nullptr for the standby page.
    ResultPageModel* CurrentPage();
    ResultPageModel& Page(int taskType) { return m_pages[static_cast<std::size_t>(taskType)]; }

    void ShowInspecting();
    /// Counts the result, lets the page of the store's category show it when that page is the
    /// current one, and returns the sound to request when the reminder is on and none plays.
    std::optional<ResultSoundRequest> UpdateResult(const CAppVarsManager& vars);
    /// Takes back one result of the current type; false (nothing changed) when there is none.
    bool UndoResult(const CAppVarsManager& vars);
    void ShowIdle();
    void ShowStandby();
    int ResultCount() const { return m_resultCount; }

    void SetAudioReminder(bool on) { m_audioReminder = on; }
    bool AudioReminder() const { return m_audioReminder; }
    void SetPlaying(bool playing) { m_playing = playing; }
    bool Playing() const { return m_playing; }
    /// Gives every result page the configured text colour and keeps the reminder flag.
    void ApplyAppearance(const ReportAppearance& appearance, bool audioReminder);

private:
    std::array<ResultPageModel, 6> m_pages;
    int m_currentType = -1;
    int m_resultCount = 0;
    bool m_audioReminder = false;
    bool m_playing = false;
};
