// The caliber: base of vision tools and measuring elements, with a caption and a reading record.
#pragma once

#include "CUCObj.h"
#include "ZkReadings.h"

#include <vector>

/// What the options dialog offers as buttons for a tool that learns: teach from the current frame
/// at the tool's place, forget what was taught, inspect the current frame.
enum class LearnAction { Learn, ClearSamples, Test };

/// A canvas object that inspects or measures: it draws its caption, keeps a reading record
/// (`GetResult`, never null) and carries a text colour. Thread: as `CUCObj`.
class CCaliber : public CUCObj {
public:
    explicit CCaliber(int subclassType);

    /// Not built here: fails with -8 (unsupported), clears the readings and records the error,
    /// so nothing reads a pass that was never computed.
    int Inspect(int* error) override;
    const ZkReadings* GetResult() override { return &m_result; }
    /// Teaches a tool from `image` (null: its last shot) within `rect` (null: where it stands).
    /// 1 on success; 0 for a caliber that learns nothing, no image or an area outside it.
    virtual int Learn(ZkImage image, const __zk_rect* rect)
    {
        (void)image, (void)rect;
        return 0;
    }
    /// Whether the caliber holds a taught model; those that learn nothing never do.
    virtual bool IsLearned() const { return false; }
    /// Forgets what it learned.
    virtual void ClearLearned() {}
    /// The learn actions offered for it, in order; none for a caliber that learns nothing.
    virtual std::vector<LearnAction> LearnActions() const { return {}; }
    /// Every learn action, for the kinds that learn.
    static std::vector<LearnAction> AllLearnActions()
    {
        return {LearnAction::Learn, LearnAction::ClearSamples, LearnAction::Test};
    }
    void Draw(ZkPainter& painter) const override;

    __zk_rgba_ GetTextColor() const { return m_textColor; }
    void SetTextColor(__zk_rgba_ color) { m_textColor = color; }
    int GetFontSize() const { return m_fontSize; }
    /// Caption size in screen pixels, limited to 6..200.
    void SetFontSize(int pixels);
    bool IsCaptionShown() const { return m_showCaption; }
    void ShowCaption(bool show) { m_showCaption = show; }
    /// Result of the last inspection: 1 passed, 0 failed, -1 never inspected.
    int GetLastPass() const { return m_lastPass; }

protected:
    CCaliber(const CCaliber& other) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    /// Draws the caption above `anchor` in the text colour.
    void DrawCaption(ZkPainter& painter, double x, double y) const;

    ZkReadings m_result;
    __zk_rgba_ m_textColor{255, 255, 0, 0};
    int m_fontSize = 14;
    bool m_showCaption = true;
    int m_lastPass = -1;
};
