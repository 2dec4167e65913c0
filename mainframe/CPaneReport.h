// The inspection report pane of the main window: the standby picture or the page of the run's task type.
#pragma once

#include "ReportPaneState.h"

#include <QDockWidget>

#include <array>
#include <memory>

class CAppVarsManager;
class CPageDisp;
class CPageDispStandby;
class QStackedWidget;
class ResultSoundPlayer;

/// Counts the results of a run, lets the current page show them and, with the audio reminder on,
/// plays a result sound (MsgPlayResultSound posted to itself, MsgMediaNotify at its end). The
/// store handed in is read only during the call. Thread: GUI.
class CPaneReport : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPaneId = 319;

    explicit CPaneReport(QWidget* parent);
    ~CPaneReport() override;

    void ShowPage(int taskType);
    void ShowInspecting();
    void UpdateResult(CAppVarsManager* vars);
    void UndoResult(CAppVarsManager* vars);
    void ShowIdle();
    void ShowStandby();
    /// Reads the display appearance and the audio reminder and applies them to the six pages.
    void LoadAppearance();
    /// The measure, piece-count, quality, alignment and classification pages reload their labels.
    void ReloadFieldNames();

    ReportPaneState& State() { return m_state; }
    CPageDisp* Page(int taskType) const { return m_pages[static_cast<std::size_t>(taskType)]; }
    CPageDispStandby* StandbyPage() const { return m_standby; }
    QWidget* CurrentPageWidget() const;

protected:
    void customEvent(QEvent* event) override;

private:
    void OnPlayResultSound(int taskType, int pass);
    void OnMediaNotify();
    void SyncCurrent();

    ReportPaneState m_state;
    QStackedWidget* m_stack = nullptr;
    CPageDispStandby* m_standby = nullptr;
    std::array<CPageDisp*, 6> m_pages{};
    std::unique_ptr<ResultSoundPlayer> m_player;
};
