// The clipboard picture through a bitmap file in the tmp folder.
#include "ClipboardImage.h"

#include "AppGlobals.h"
#include "BitmapFile.h"
#include "ZkImageOps.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

ZkImage LoadClipboardImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return nullptr;
    // Each BGR888 pixel takes three bytes, which is what the row copies below assume.
    const QImage picture = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_BGR888);
    if (picture.isNull())
        return nullptr;
    const QString path = AppFolder + QStringLiteral("/tmp/zol_clipboard.bmp");
    // The old file is removed before anything else, so a failed paste leaves no earlier picture at
    // that path.
    QFile::remove(path);
    ZkImage image = zkCreateImage(RIT_RGB, picture.width(), picture.height());
    if (!image)
        return nullptr;
    // Rows are copied one at a time because the QImage and the image may pad their rows
    // differently. Only width × 3 bytes of each row are moved.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * 3;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(zkiGetData(image) + static_cast<std::size_t>(y) * zkiGetWidthStep(image), picture.constScanLine(y),
                    rowBytes);
    // On a write failure the new image is freed here, so the caller gets nullptr and owns nothing.
    if (!WriteBitmapFile(image, path)) {
        zkDestroyImage(image);
        return nullptr;
    }
    return image;
}

bool CopyImageToClipboard(ZkImage image)
{
    if (!image)
        return false;
    // The cast runs on a clone, so the caller's image keeps its own type. The clone is freed on
    // every path.
    ZkImage rgb = zkCloneImage(image);
    if (!rgb || !zkiCast(rgb, RIT_RGB)) {
        zkDestroyImage(rgb);
        return false;
    }
    QImage picture(zkiGetWidth(rgb), zkiGetHeight(rgb), QImage::Format_BGR888);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * 3;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), zkiGetData(rgb) + static_cast<std::size_t>(y) * zkiGetWidthStep(rgb), rowBytes);
    zkDestroyImage(rgb);
    // The pixels were already copied into the QImage, so setImage does not depend on the freed
    // clone.
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}
