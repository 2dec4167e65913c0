// The page of grabbed images.
#include "CPageThumbImage.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CChildFrame.h"
#include "CNaviImage.h"
#include "FolderHelpers.h"
#include "MessageBoxSeam.h"
#include "RunFileNames.h"
#include "TempFiles.h"
#include "Thumbnail.h"
#include "ZkImage.h"
#include "ZkImageFile.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QResizeEvent>
#include <QThread>

// The strip is built first because m_host is declared after it and is given its raw pointer.
CPageThumbImage::CPageThumbImage(QWidget* parent)
    : QWidget(parent), m_strip(std::make_unique<CNaviImage>()), m_host(m_strip.get(), this, "my quel image navi")
{
}

CPageThumbImage::~CPageThumbImage() = default;

void CPageThumbImage::ClearImages()
{
    // Reset(true) frees the files but keeps the slot geometry, so no new layout is needed; Refresh
    // then redraws the empty slots.
    m_strip->Reset(true);
    m_strip->Refresh(3);
}

void CPageThumbImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // When the host will not fit the canvas to the new size, the old layout stays.
    if (!m_host.Fit(event->size()))
        return;
    m_strip->LayoutSlots();
    m_strip->Refresh(3);
}

void CPageThumbImage::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a provider, or when it gives no sight, no menu is shown at all.
    if (!m_activeSight || !m_activeSight())
        return;
    QMenu menu(this);
    QAction* import = menu.addAction(QStringLiteral("导入检测图(&I)"));
    import->setEnabled(RunState.load() == 0);
    connect(import, &QAction::triggered, this, &CPageThumbImage::OnImportImages);
    menu.exec(event->globalPos());
    setFocus();
}

void CPageThumbImage::OnImportImages()
{
    if (CChildFrame* sight = m_activeSight ? m_activeSight() : nullptr)
        ImportImages(sight->GetSightName(), sight);
}

void CPageThumbImage::ImportImages(const QString& name, CChildFrame* sight)
{
    // This check also covers callers that reach this function without the menu.
    if (RunState.load() != 0 || name.isEmpty())
        return;
    PurgeRunFiles(AppFolder + QStringLiteral("/tmp"), RunFileKind::TempFile, name);  // the last import's thumbnails
    m_strip->Reset(true);
    QStringList found;
    const QDir folder(GetLogImageFolder());
    // Names matching name_*.* are listed in name order, so the strip follows the file name order.
    for (const QString& file : folder.entryList({name + QStringLiteral("_*.*")}, QDir::Files, QDir::Name))
        if (MatchesRunFileName(RunFileKind::InspectionImage, file, name))  // "a_b_..." is sight a_b's, not a's
            found << folder.filePath(file);
    // When nothing is found, the strip is redrawn empty and the user gets a message.
    if (found.isEmpty()) {
        m_strip->Refresh(3);
        ShowMessage(QStringLiteral("当前检测图像记录目录没有图像."), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    for (const QString& path : found) {
        ZkImage image = zkLoadImage(path.toUtf8().constData());
        if (!image)
            continue;  // not an image
        QString thumbPath;
        // The returned tick both names thumbPath and is stored with the file record.
        const std::uint32_t tick = MakeTempImagePath(name, &thumbPath);
        ZkImage thumb = CreateThumbnail(image);
        // Counts as saved only when a thumbnail was made and zkSaveImage returned nonzero.
        const bool saved = thumb && zkSaveImage(thumb, thumbPath.toUtf8().constData(), "bmp") != 0;
        zkDestroyImage(thumb);
        zkDestroyImage(image);
        // A failed save stops the whole import; files already added stay in the strip.
        if (!saved) {
            PostLog(-1, QStringLiteral("保存缩略图失败"));
            return;
        }
        // Passing true makes AddFile write the side file that holds the full image path.
        m_strip->AddFile(name, sight, path, static_cast<int>(tick), true);
        QThread::msleep(10);  // the next thumbnail's tick, which names it, must differ
    }
}
