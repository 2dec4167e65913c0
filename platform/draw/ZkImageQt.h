// A zero-copy QImage view of an image object, for painting.
#pragma once

#include "ZkImage.h"

#include <QImage>

/// A QImage over the image's pixels without copying (grey as Grayscale8, 24-bit as BGR888,
/// 32-bit as RGB32 with the fourth byte ignored, two-level as Indexed8 with 0 black, 1 white).
/// Valid while the image lives and keeps its size. Null QImage for null.
inline QImage zkiAsQImage(ZkImage image)
{
    if (!image)
        return {};
    const int w = zkiGetWidth(image), h = zkiGetHeight(image), stride = zkiGetWidthStep(image);
    uchar* data = zkiGetData(image);
    switch (zkiGetImageType(image)) {
    case RIT_RGB: return QImage(data, w, h, stride, QImage::Format_BGR888);
    case RIT_RGBA: return QImage(data, w, h, stride, QImage::Format_RGB32);
    case RIT_BIN: {
        QImage q(data, w, h, stride, QImage::Format_Indexed8);
        q.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return q;
    }
    default: return QImage(data, w, h, stride, QImage::Format_Grayscale8);
    }
}
