// The label mark: a text on the sight.
#pragma once

#include "CIndicater.h"

/// -4094: a text (the caption) in the text colour at the client rectangle's top-left.
class CLabel : public CIndicater {
public:
    CLabel();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    __zk_rgba_ GetTextColor() const { return m_textColor; }
    void SetTextColor(__zk_rgba_ color) { m_textColor = color; }
    int GetFontSize() const { return m_fontSize; }
    /// Screen pixels, limited to 6..200.
    void SetFontSize(int pixels);

protected:
    explicit CLabel(int subclassType);
    CLabel(const CLabel&) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    _zk_dim_ DefaultSize() const override { return {120, 24}; }
    __zk_rgba_ m_textColor{255, 255, 0, 0};
    int m_fontSize = 16;
};
