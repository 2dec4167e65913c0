// Pushing inspection images into the strip.
#include "CInspectImageListView.h"

#include "ObjectEvents.h"
#include "ZkImageOps.h"

#include <algorithm>

void CInspectImageListView::PushImage(ZkImage image, int verdict)
{
    std::vector<__ni_navi_node_>& strip = MutableSlots();
    if (!image || strip.empty())
        return;
    LockUI();
    // The strip move one place left by their pointers; only the new image is copied, into the
    // picture the oldest slot gives up, at the size it is drawn.
    ZkImage reused = strip.front().image;
    for (std::size_t i = 1; i < strip.size(); ++i) {
        strip[i - 1].verdict = strip[i].verdict;
        strip[i - 1].image = strip[i].image;
    }
    __ni_navi_node_& last = strip.back();
    const int w = std::max(1, last.right - last.left - 4), h = std::max(1, last.bottom - last.top - 4);
    const int type = RIT_RGBA;  // the painter's own pixel layout: drawn without a conversion
    const bool fits = reused && zkiGetWidth(reused) == w && zkiGetHeight(reused) == h && zkiGetImageType(reused) == type;
    if (!fits && (!reused || !zkiReshape(reused, type, w, h))) {
        zkDestroyImage(reused);
        reused = zkCreateImage(type, w, h);
    }
    if (reused && !zkScaleEx(image, reused, 1)) {
        zkDestroyImage(reused);
        reused = nullptr;
    }
    last.image = reused;
    last.verdict = verdict;
    UnlockUI();
    Refresh(ZRF_FULL);
}

int CInspectImageListView::EventProc(CUCObj* object, int code, std::intptr_t wParam, std::intptr_t lParam)
{
    return CRealView::EventProc(object, code, wParam, lParam);
}
