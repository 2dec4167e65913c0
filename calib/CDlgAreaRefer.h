// "设置面积基准": the sight's reference area, drawn as a polygon on its frame.
#pragma once

#include "CDlgScaleRefer.h"

/// Writes the unit exchange's reference area (square pixels). Thread: GUI.
class CDlgAreaRefer : public CDlgScaleRefer {
    Q_OBJECT
public:
    explicit CDlgAreaRefer(QWidget* parent = nullptr);
};
