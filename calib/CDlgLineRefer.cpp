// "设置长度基准": the sight's reference length, drawn as a polyline on its frame.
#include "CDlgLineRefer.h"

#include "ScaleFigure.h"

namespace {
const ScaleReferKind kLineRefer{"设置长度基准", "像素值", "my_line_scale_refer_view", ScaleFigure::Polyline, 1,
                                "linerefer.pdf"};
}

CDlgLineRefer::CDlgLineRefer(QWidget* parent) : CDlgScaleRefer(kLineRefer, parent) {}
