// The thumbnail strip: a row of thumbnail slots over a canvas, paged with two arrows; a pick is posted.
#pragma once

#include "CRealView.h"

#include <QString>

#include <memory>
#include <vector>

class CChildFrame;

/// One slot of the strip: verdict (0 none, 1 good, 2 not good), rectangle in canvas pixels and
/// the picture it shows (owned, or null).
struct __ni_navi_node_ {
    int verdict = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    ZkImage image = nullptr;
};

/// One file of the strip: the sight that produced it, the tick naming its thumbnail, the full image.
struct __ni_file_node_ {
    CChildFrame* sight = nullptr;
    int tick = 0;
    QString path;
};

/// The strip of one sight's thumbnails (tmp/__<sight>_<tick>.bm_ with a ".tx_" side file holding the
/// full image path). Only the current page's thumbnails are held in memory. Events 65 (left press)
/// turn the pages on the arrows; event 66 (left release) on a filled slot posts MsgThumbnailPicked
/// with a SightImageRecord to the main window. With no slot the files are kept and nothing is drawn.
/// Thread: GUI.
class CNaviImage : public CRealView {
public:
    CNaviImage();
    ~CNaviImage() override;

    /// Binds the canvas (`CDelegate::Create`) and loads the two arrow pictures of the resource folder.
    int Create(QObject* window, ZkCanvasHost* host, const char* name, int width, int height,
               const __zk_rect& rect) override;
    void Render(ZkPainter& painter) override;
    int EventProc(CUCObj* object, int code, std::intptr_t wParam, std::intptr_t lParam) override;

    /// Slots for the display size (h − 6 high, at most 122, 4:3, 5 apart, centred), then the current page.
    void LayoutSlots();
    /// Frees every file; keeps the slots' geometry (emptied) with `keepSlots`, else frees them too.
    void Reset(bool keepSlots);
    /// Binds the strip to a sight and fills it from the sight's thumbnails, oldest tick first.
    void LoadFolder(const QString& sightName, bool refresh);
    /// Appends a file when `sightName` is the strip's sight (exact), writes its side file when asked
    /// and shows it.
    void AddFile(const QString& sightName, CChildFrame* sight, const QString& imagePath, int tick, bool writeSideFile);
    void NextPage();
    void PrevPage();

    const std::vector<__ni_navi_node_>& Slots() const { return m_slots; }
    const std::vector<__ni_file_node_>& Files() const { return m_files; }
    int PageCount() const { return m_pageCount; }
    int CurrentPage() const { return m_currentPage; }
    int LastFilledSlot() const { return m_lastFilled; }
    int SelectedSlot() const { return m_selected; }
    bool IsBackActive() const { return m_backActive; }
    bool IsForwardActive() const { return m_forwardActive; }
    __zk_rect LeftArrowRect() const { return m_leftRect; }
    __zk_rect RightArrowRect() const { return m_rightRect; }
    QString SightName() const { return m_sightName; }

protected:
    /// Slot verdicts for the inspection strip that derives from this one.
    std::vector<__ni_navi_node_>& MutableSlots() { return m_slots; }

private:
    void UpdatePages();
    void LoadPageImages();
    void ClearSlotImages();
    void ShowNewFile();
    void UpdateArrowRects();
    int SlotCount() const { return static_cast<int>(m_slots.size()); }

    std::vector<__ni_navi_node_> m_slots;
    int m_lastFilled = -1;
    std::vector<__ni_file_node_> m_files;
    int m_pageCount = 0;
    int m_currentPage = -1;
    int m_selected = -1;
    ZkImage m_leftArrow = nullptr;
    ZkImage m_rightArrow = nullptr;
    __zk_rect m_leftRect{0, 0, 0, 0};
    __zk_rect m_rightRect{0, 0, 0, 0};
    QString m_sightName;
    bool m_backActive = false;
    bool m_forwardActive = false;
};

/// The side file of a thumbnail: its path with the last three characters replaced by "tx_".
QString ThumbnailSideFile(const QString& thumbnailPath);
