// The picture mark: an image shown over a rectangle of the sight.
#pragma once

#include "CIndicater.h"

#include <string>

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
    /// The shared rows and a fourth, the picture file: setting it loads the file (an unreadable
    /// file changes nothing and is refused).
    int GetParamCount() const override;
    bool GetParamInfo(int index, ZkParamInfo* info) const override;
    bool SetParamValue(int index, double value, const std::string& text) override;

protected:
    CPicture(const CPicture& other);
    int SerializeBody(ZkStream* stream, int read) override;
    ZkImage m_image = nullptr;
    std::string m_file;  ///< the file the image came from, for the options window only
};
