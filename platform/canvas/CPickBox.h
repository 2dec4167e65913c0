// A pick box: a rectangle the operator drags over the image to choose a region.
#pragma once

#include "CIndicater.h"

class CWindowDelegate;

/// A selection rectangle of a camera view (ROI analysis, dynamic sub-window). Thread: UI.
class CPickBox : public CIndicater {
public:
    explicit CPickBox(int subclassType);
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    /// The chosen rectangle, clipped to the canvas of the bound view.
    __zk_rect GetSeledRect() const;
    /// A new copy of the frame under the box (caller owns it); null without a frame or when
    /// the box lies outside. Takes the view's frame lock.
    ZkImage GetImage() const;

private:
    CPickBox(const CPickBox&) = default;
};
