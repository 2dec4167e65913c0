// The inspection image strip: the last inspection images, each framed in its verdict's colour.
#pragma once

#include "CNaviImage.h"

/// A thumbnail strip without paging or picking: each slot holds a verdict and a slot-sized copy
/// of one pushed image, oldest on the left. Thread: GUI.
class CInspectImageListView : public CNaviImage {
public:
    /// Appends a copy of `image` (the caller keeps it) at the right end; verdict 0 none, 1 good,
    /// 2 not good. Nothing for a null image or while the strip has no slot.
    void PushImage(ZkImage image, int verdict);
    int EventProc(CUCObj* object, int code, std::intptr_t wParam, std::intptr_t lParam) override;
};
