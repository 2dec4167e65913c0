// The thumbnail strip: slots, pages, files and their thumbnails, drawing and picks.
#include "CNaviImage.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "AppMessages.h"
#include "ObjectEvents.h"
#include "SightImageRecord.h"
#include "SightRegistry.h"
#include "TempFiles.h"
#include "ZkImageFile.h"
#include "ZkPainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The slot gap is the horizontal space between thumbnail slots, and the slot height limit caps how
// tall a slot may get on a tall strip.
constexpr int kSlotGap = 5;
constexpr int kMaxSlotHeight = 122;
// The arrow margin is the distance of each page arrow from its side edge of the canvas.
constexpr int kArrowMargin = 3;
const __zk_rgba_ kFrameBlue = zkRgba(0, 122, 225);
const __zk_rgba_ kWhite = zkRgba(255, 255, 255);

__zk_rgba_ InvertRgba(__zk_rgba_ c) { return zkRgba(255 - c.red, 255 - c.green, 255 - c.blue, c.alpha); }

// Right and bottom are exclusive, so a rect {3,38,19,62} hits x from 3 to 18.
bool Inside(const __zk_rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A missing arrow image gives an empty rect, which no point is ever inside, so that arrow can
// never be clicked. Example: a 500x100 canvas with a 16x24 arrow gives {3,38,19,62} on the left
// and {481,38,497,62} on the right.
__zk_rect ArrowRect(ZkImage arrow, int canvasWidth, int canvasHeight, bool left)
{
    if (!arrow)
        return {0, 0, 0, 0};
    const int w = zkiGetWidth(arrow), h = zkiGetHeight(arrow);
    const int top = (canvasHeight - h) / 2;
    if (left)
        return {kArrowMargin, top, w + kArrowMargin, top + h};
    return {canvasWidth - w - kArrowMargin, top, canvasWidth - kArrowMargin, top + h};
}

}  // namespace

// Swaps the last three characters for "tx_", so "__S_5.bm_" pairs with "__S_5.tx_", which holds
// the source image path.
QString ThumbnailSideFile(const QString& thumbnailPath) { return thumbnailPath.left(thumbnailPath.size() - 3) + QStringLiteral("tx_"); }

CNaviImage::CNaviImage() = default;

// Reset(false) frees every slot thumbnail and drops the slots before the arrow images are freed.
CNaviImage::~CNaviImage()
{
    Reset(false);
    zkDestroyImage(m_leftArrow);
    zkDestroyImage(m_rightArrow);
}

// Returns 0 and loads nothing if the base view cannot be created. The arrow rects follow the
// loaded images, so an arrow file that fails to load makes that arrow inert.
int CNaviImage::Create(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
                       const __zk_rect& rect)
{
    if (!CRealView::Create(window, host, name, width, height, rect))
        return 0;
    const QString resource = AppFolder + QStringLiteral("/resource/");
    // a second Create (the canvas bound again) loads the arrows afresh: free the ones it held
    zkDestroyImage(m_leftArrow);
    zkDestroyImage(m_rightArrow);
    m_leftArrow = zkLoadImage((resource + QStringLiteral("thumb_page_left.bmp")).toUtf8().constData());
    m_rightArrow = zkLoadImage((resource + QStringLiteral("thumb_page_right.bmp")).toUtf8().constData());
    UpdateArrowRects();
    return 1;
}

void CNaviImage::UpdateArrowRects()
{
    m_leftRect = ArrowRect(m_leftArrow, GetCanvasWidth(), GetCanvasHeight(), true);
    m_rightRect = ArrowRect(m_rightArrow, GetCanvasWidth(), GetCanvasHeight(), false);
}

// The slots' positions are kept; only their thumbnails and verdict colours go.
void CNaviImage::ClearSlotImages()
{
    for (__ni_navi_node_& slot : m_slots) {
        zkDestroyImage(slot.image);
        slot.image = nullptr;
        slot.verdict = 0;
    }
}

// Example: a 500x100 display gives sh = min(94,122) = 94, sw = 125, n = (500-3)/130 = 3 slots, the
// first at x = (500-385)/2 = 57 and y = 3. A display too small for one slot leaves no slots.
void CNaviImage::LayoutSlots()
{
    LockUI();
    ClearSlotImages();
    m_slots.clear();
    UpdateArrowRects();
    const __zk_rect display = GetDisplayRect();
    const int w = display.right - display.left, h = display.bottom - display.top;
    const int sh = std::min(h - 6, kMaxSlotHeight);
    const int sw = static_cast<int>(sh * 4.0 / 3.0);
    const int n = sh > 0 ? (w - 3) / (sw + kSlotGap) : 0;
    if (n > 0) {
        int x = (w - (n * sw + (n - 1) * kSlotGap)) / 2;
        const int y = (h - sh) / 2;
        for (int i = 0; i < n; ++i, x += sw + kSlotGap)
            m_slots.push_back({0, x, y, x + sw, y + sh, nullptr});
    }
    UnlockUI();
    // Once the slot count changes, the page count and current page are recomputed and the page's
    // thumbnails reloaded into the new slots.
    UpdatePages();
}

// Forgets every file and page position; keepSlots keeps the laid-out slot geometry for a new
// folder. The UI lock keeps rendering from seeing half-cleared state.
void CNaviImage::Reset(bool keepSlots)
{
    LockUI();
    m_files.clear();
    ClearSlotImages();
    if (!keepSlots)
        m_slots.clear();
    m_pageCount = 0;
    m_currentPage = -1;
    m_lastFilled = -1;
    m_selected = -1;
    m_backActive = m_forwardActive = false;
    UnlockUI();
}

// Example: 7 files in 3 slots give 3 pages. The current page is clamped into 0..2, and both arrows
// are active only on page 1.
void CNaviImage::UpdatePages()
{
    m_backActive = m_forwardActive = false;
    m_lastFilled = -1;
    const int n = SlotCount(), files = static_cast<int>(m_files.size());
    m_pageCount = n > 0 ? (files + n - 1) / n : 0;  // no slot: the files wait for a layout
    if (m_pageCount == 0)
        m_currentPage = -1;
    else if (m_currentPage >= m_pageCount - 1)
        m_currentPage = m_pageCount - 1;
    else if (m_currentPage < 0)
        m_currentPage = 0;
    m_forwardActive = m_currentPage >= 0 && m_currentPage < m_pageCount - 1;
    m_backActive = m_currentPage > 0;
    LoadPageImages();
}

// Fills slots in order from file index page*n onward. m_lastFilled ends at the last slot given a
// file, and it stays -1 on an empty page.
void CNaviImage::LoadPageImages()
{
    LockUI();
    ClearSlotImages();
    const int n = SlotCount();
    if (n > 0 && m_currentPage >= 0) {
        const int first = m_currentPage * n;
        for (int i = first; i < static_cast<int>(m_files.size()) && i < first + n; ++i) {
            const __ni_file_node_& file = m_files[static_cast<std::size_t>(i)];
            const QString thumb = FormatTempImagePath(m_sightName, static_cast<std::uint32_t>(file.tick));
            m_slots[static_cast<std::size_t>(i - first)].image = zkLoadImage(thumb.toUtf8().constData(), "bmp");
            m_lastFilled = i - first;
        }
    }
    m_selected = -1;
    UnlockUI();
}

// Does nothing on the last page or with no pages. The UI lock is taken inside LoadPageImages, and
// the full refresh redraws slots and arrows.
void CNaviImage::NextPage()
{
    if (m_pageCount <= 0 || m_currentPage >= m_pageCount - 1)
        return;
    ++m_currentPage;
    m_forwardActive = m_currentPage < m_pageCount - 1;
    m_backActive = m_currentPage > 0;
    m_lastFilled = -1;
    LoadPageImages();
    Refresh(ZRF_FULL);
}

void CNaviImage::PrevPage()
{
    if (m_currentPage <= 0)
        return;
    --m_currentPage;
    m_backActive = m_currentPage > 0;
    m_forwardActive = m_currentPage < m_pageCount - 1;
    m_lastFilled = -1;
    LoadPageImages();
    Refresh(ZRF_FULL);
}

// The newest file goes into the slot after m_lastFilled. When the page is full, NextPage moves one
// page on and loads that whole page, which includes the new file when the full page was the last.
void CNaviImage::ShowNewFile()
{
    const int n = SlotCount();
    if (n == 0 || m_files.empty())
        return;  // kept until the host gives the strip its slots
    // The page count is recomputed from the file count here, because files arrive one at a time
    // without going through UpdatePages.
    m_pageCount = (static_cast<int>(m_files.size()) + n - 1) / n;
    if (m_currentPage < 0)
        m_currentPage = 0;
    if (m_lastFilled < 0) {
        m_lastFilled = 0;
    } else if (m_lastFilled == n - 1) {
        NextPage();
        return;
    } else {
        ++m_lastFilled;
    }
    m_forwardActive = m_currentPage < m_pageCount - 1;
    m_backActive = m_currentPage > 0;
    LockUI();
    __ni_navi_node_& slot = m_slots[static_cast<std::size_t>(m_lastFilled)];
    zkDestroyImage(slot.image);
    const QString thumb = FormatTempImagePath(m_sightName, static_cast<std::uint32_t>(m_files.back().tick));
    slot.image = zkLoadImage(thumb.toUtf8().constData(), "bmp");
    UnlockUI();
    Refresh(ZRF_FULL);
}

// Files for any other sight than the one the strip shows are dropped. The side file is written
// only for newly captured images; a folder reload passes false, because the side file already
// exists.
void CNaviImage::AddFile(const QString& sightName, CChildFrame* sight, const QString& imagePath, int tick,
                         bool writeSideFile)
{
    if (sightName != m_sightName)
        return;
    if (writeSideFile) {
        QFile side(ThumbnailSideFile(FormatTempImagePath(sightName, static_cast<std::uint32_t>(tick))));
        if (side.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            side.write(imagePath.toUtf8());
            side.write("", 1);  // the path ends with its zero byte, no line end
        }
    }
    m_files.push_back({sight, tick, imagePath});
    ShowNewFile();
}

void CNaviImage::LoadFolder(const QString& sightName, bool refresh)
{
    Q_ASSERT(!sightName.isEmpty());
    m_sightName = sightName;
    Reset(true);
    const QFileInfo pattern(TempImagePattern(sightName));
    const QString prefix = QStringLiteral("__") + sightName + QLatin1Char('_');
    SightRegistry* sights = Sights();
    CChildFrame* sight = sights ? sights->FindSightByName(sightName) : nullptr;
    struct Found {
        std::uint32_t tick;
        QString path;
    };
    std::vector<Found> found;
    const QDir folder = pattern.dir();
    // Matched files are sorted by tick after filtering, so thumbnails appear oldest first whatever
    // order the directory lists them in.
    for (const QFileInfo& info : folder.entryInfoList({pattern.fileName()}, QDir::Files)) {
        // "__S_x.bm_" is sight S's only when x is a tick: s1 must not take s1_a's thumbnails
        const QString middle = info.fileName().mid(prefix.size()).chopped(4);
        bool isTick = false;
        middle.toLongLong(&isTick);
        if (!info.fileName().startsWith(prefix) || !isTick)
            continue;
        found.push_back({TickOfTempImage(info.filePath()), info.filePath()});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.tick < b.tick; });
    for (const Found& f : found) {
        QFile side(ThumbnailSideFile(f.path));
        if (!side.open(QIODevice::ReadOnly))
            continue;  // a thumbnail without its side file is left out
        // Only the first line is read; it is cut at the zero byte that AddFile writes and trimmed.
        // An empty path skips the thumbnail.
        QByteArray line = side.readLine();
        if (const int zero = line.indexOf('\0'); zero >= 0)
            line.truncate(zero);
        line = line.trimmed();
        if (!line.isEmpty())
            AddFile(sightName, sight, QString::fromUtf8(line), static_cast<int>(f.tick), false);
    }
    if (refresh)
        Refresh(ZRF_FULL);
}

// Page arrows act on press but also consume the release, so one click never reaches a slot
// beneath. Slots are picked only on release.
int CNaviImage::EventProc(CUCObj* object, int code, std::intptr_t wParam, std::intptr_t lParam)
{
    if (code != ZOE_LEFT_PRESS && code != ZOE_LEFT_RELEASE)
        return CRealView::EventProc(object, code, wParam, lParam);
    // lParam packs the canvas point the same way as the cursor messages: the low 16 bits are x and
    // the high 16 bits are y, both signed.
    const int x = static_cast<std::int16_t>(lParam & 0xFFFF), y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
    if (m_forwardActive && Inside(m_rightRect, x, y)) {
        if (code == ZOE_LEFT_PRESS)
            NextPage();
        return 1;
    }
    if (m_backActive && Inside(m_leftRect, x, y)) {
        if (code == ZOE_LEFT_PRESS)
            PrevPage();
        return 1;
    }
    const int n = SlotCount();
    for (int i = 0; code == ZOE_LEFT_RELEASE && i < n; ++i) {
        const __ni_navi_node_& slot = m_slots[static_cast<std::size_t>(i)];
        if (!slot.image || !Inside({slot.left, slot.top, slot.right, slot.bottom}, x, y))
            continue;
        // Slot i on page p is file i + n*p; with 3 slots, slot 1 on page 2 is file 7.
        const int index = i + n * m_currentPage;
        if (index < 0 || index >= static_cast<int>(m_files.size()))
            break;  // a slot without a file: nothing to pick
        auto record = std::make_unique<SightImageRecord>();
        record->sight = m_files[static_cast<std::size_t>(index)].sight;
        record->tick = 0;
        record->imagePath = m_files[static_cast<std::size_t>(index)].path;
        // The record's ownership passes with the posted message; the main window receives the
        // picked file's sight and image path.
        PostAppMessage(MainWindowReceiver(), MsgThumbnailPicked, 0, 0, std::move(record));
        m_selected = i;
        Refresh(ZRF_FULL);
        return 1;
    }
    return CRealView::EventProc(object, code, wParam, lParam);
}

void CNaviImage::Render(ZkPainter& painter)
{
    LockUI();
    painter.SetPen(kWhite, 1, ZLT_SOLID);
    painter.SetBrush(kWhite, true);
    painter.DrawRect(0, 0, GetCanvasWidth(), GetCanvasHeight());
    for (int i = 0; i < SlotCount(); ++i) {
        const __ni_navi_node_& s = m_slots[static_cast<std::size_t>(i)];
        // Verdict 1 paints the band green and verdict 2 red; a verdict wins over selection, which
        // paints it in the inverted frame blue (255,133,30).
        const __zk_rgba_ band = s.verdict == 1   ? zkRgba(0, 255, 0)
                                : s.verdict == 2 ? zkRgba(255, 0, 0)
                                : i == m_selected ? InvertRgba(kFrameBlue)
                                                  : kFrameBlue;
        const bool marked = s.verdict != 0 || i == m_selected;
        painter.SetPen(marked ? band : kFrameBlue, 1, ZLT_SOLID);  // a verdict's frame in one colour
        painter.SetBrush(band, marked);
        painter.DrawRect(s.left, s.top, s.right, s.bottom);
        painter.SetBrush(kWhite, true);
        // The white inner rectangle leaves a 2-pixel band showing, and the thumbnail is drawn
        // inside that band.
        painter.DrawRect(s.left + 2, s.top + 2, s.right - 2, s.bottom - 2);
        if (s.image)
            painter.DrawImage(s.image, {s.left + 2, s.top + 2, s.right - 3, s.bottom - 3});
    }
    // Arrows are drawn only while their page direction is active, in the same rects that EventProc
    // hit-tests, with the exclusive right and bottom edges pulled in by one.
    if (m_backActive && m_leftArrow)
        painter.DrawImage(m_leftArrow, {m_leftRect.left, m_leftRect.top, m_leftRect.right - 1, m_leftRect.bottom - 1});
    if (m_forwardActive && m_rightArrow)
        painter.DrawImage(m_rightArrow, {m_rightRect.left, m_rightRect.top, m_rightRect.right - 1, m_rightRect.bottom - 1});
    UnlockUI();
}
