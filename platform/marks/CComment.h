// The comment mark: a text in a bordered, filled box.
#pragma once

#include "CLabel.h"

/// -4073: a text box: the caption in the text colour inside a border (line width, type and
/// border colour) filled with the body colour.
class CComment : public CLabel {
public:
    CComment();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

protected:
    CComment(const CComment&) = default;
    _zk_dim_ DefaultSize() const override { return {160, 48}; }
};
