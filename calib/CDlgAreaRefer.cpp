// "设置面积基准": the sight's reference area, drawn as a polygon on its frame.
#include "CDlgAreaRefer.h"

#include "ScaleFigure.h"

namespace {
const ScaleReferKind kAreaRefer{"设置面积基准", "当前值", "my_area_scale_refer_view", ScaleFigure::Polygon, 2,
                                "arearefer.pdf"};
}

CDlgAreaRefer::CDlgAreaRefer(QWidget* parent) : CDlgScaleRefer(kAreaRefer, parent) {}
