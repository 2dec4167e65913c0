// The clarity curve of a sight: drawn over the sight's view while the view's switch shows it.
#pragma once

#include <QWidget>

#include <deque>

class CCameraView;
class QTimer;

/// Measures the view's current frame (ClarityOf on a copy) at most ten times a second between
/// `Start` and `Stop`, while the view's clarity switch is on, and draws the last values as a
/// curve. The sight starts it for a monitor run and stops it when the run ends. Thread: GUI.
class CClarityCtrl : public QWidget {
    Q_OBJECT
public:
    /// `view` must outlive the sampling (the sight stops the curve before its view goes).
    explicit CClarityCtrl(CCameraView* view, QWidget* parent = nullptr);

    /// Begins a new curve: the earlier values go, sampling starts.
    void Start();
    /// Ends sampling; the curve and the current value stay.
    void Stop();
    bool IsStarted() const { return m_started; }
    /// The last measured value; 0 before the first measure of a curve.
    double GetCurValue() const { return m_values.empty() ? 0.0 : m_values.back(); }
    /// Shown while the view's clarity switch is on, hidden otherwise.
    void FollowView();
    /// One sampling step (the timer's); public for tests.
    void OnTick();
    const std::deque<double>& Values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCameraView* m_view;
    std::deque<double> m_values;
    QTimer* m_timer;
    bool m_started = false;
};
