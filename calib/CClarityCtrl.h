// The clarity curve of the active sight, shown in the main window's status bar while switched on.
#pragma once

#include <QWidget>

#include <deque>
#include <functional>

class CCameraView;
class QTimer;

/// Polls its source at most ten times a second on the UI thread: while the source's clarity
/// control is visible it measures a copy of the current frame (ClarityOf) and draws the last
/// values as a curve; otherwise it hides. Thread: GUI.
class CClarityCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CClarityCtrl(QWidget* parent = nullptr);
    /// The view to follow, asked at each tick (null: none).
    void SetSource(std::function<CCameraView*()> source) { m_source = std::move(source); }
    /// One tick: measures when due; public for tests.
    void OnTick();
    const std::deque<double>& Values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<CCameraView*()> m_source;
    std::deque<double> m_values;
    QTimer* m_timer;
};
