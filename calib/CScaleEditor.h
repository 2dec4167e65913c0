// The scale editor: an image view on which the operator draws one reference figure with the mouse.
#pragma once

#include "CRealView.h"
#include "ScaleFigure.h"

#include <functional>

/// Left click starts the figure and fixes each further point, the mouse moves the floating point,
/// a right release ends it. The figure keeps canvas pixels. `SetNotify` is called after every
/// change. Thread: UI.
class CScaleEditor : public CRealView {
public:
    explicit CScaleEditor(ScaleFigure::Type type) : m_figure(type) {}

    int MsgProc(const ZkInputEvent& event, int* result) override;
    void Render(ZkPainter& painter) override;

    void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }
    const ScaleFigure& Figure() const { return m_figure; }
    /// A figure that ended shorter than 5 pixels is drawn as a thin hint line.
    bool IsFigureShown() const { return m_shown; }
    bool HandleMouse(const ZkInputEvent& event);

private:
    ScaleFigure m_figure;
    bool m_shown = true;
    std::function<void()> m_notify;
};
