// "设置长度基准": the sight's reference length, drawn as a polyline on its frame.
#pragma once

#include "CDlgScaleRefer.h"

/// Writes the unit exchange's reference length (pixels). Thread: GUI.
class CDlgLineRefer : public CDlgScaleRefer {
    Q_OBJECT
public:
    explicit CDlgLineRefer(QWidget* parent = nullptr);
};
