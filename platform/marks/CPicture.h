// The picture mark: an image shown over a rectangle of the sight.
#pragma once

#include "CIndicater.h"

/// -4093: a picture stretched over the client rectangle. The picture owns a copy of its image.
class CPicture : public CIndicater {
public:
    CPicture();
    ~CPicture() override;
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    /// The picture's own image (null when none).
    ZkImage GetImage() const { return m_image; }
    /// Takes a copy of `image`; null or the picture's own image changes nothing. False without memory.
    bool SetImage(ZkImage image);

protected:
    CPicture(const CPicture& other);
    int SerializeBody(ZkStream* stream, int read) override;
    ZkImage m_image = nullptr;
};
