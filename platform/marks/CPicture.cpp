// The picture mark: its own image copy, drawing and body.
#include "CPicture.h"

#include "CDiskHelper.h"
#include "MarkStream.h"
#include "ZkImageFile.h"
#include "ZkPainter.h"
#include "ZkParamInfo.h"

#include <algorithm>
#include <cmath>

using marks_detail::IoColor;
using marks_detail::IoInt;

CPicture::CPicture() : CIndicater(-4093) {}
// The copy clones the image, so each picture owns its own image, and the destructor frees only
// that image.
CPicture::CPicture(const CPicture& other)
    : CIndicater(other), m_image(zkCloneImage(other.m_image)), m_file(other.m_file) {}
CPicture::~CPicture() { zkDestroyImage(m_image); }
CUCObj* CPicture::Clone(CDelegate* d) const { return FinishClone(new CPicture(*this), d); }

bool CPicture::SetImage(ZkImage image)
{
    // Null, or the picture's own image, returns true without cloning anything.
    if (!image || image == m_image)
        return true;
    // The clone is made before the old image is destroyed, so a failed clone leaves the current
    // image in place.
    ZkImage copy = zkCloneImage(image);
    if (!copy)
        return false;
    zkDestroyImage(m_image);
    m_image = copy;
    return true;
}

void CPicture::Draw(ZkPainter& painter) const
{
    // An image is stretched over m_rect. Without one, a dotted outline of width 1 marks the area.
    if (m_image) {
        painter.DrawImage(m_image, m_rect);
        return;
    }
    painter.SetPen(m_borderColor, 1, ZLT_DOT);
    painter.SetBrush(m_bodyColor, false);
    painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

int CPicture::SerializeBody(ZkStream* stream, int read)
{
    if (!CIndicater::SerializeBody(stream, read))
        return 0;
    // A flag int comes before the image data. When it is 0, no image follows, and reading leaves
    // m_image as it was.
    int has = m_image ? 1 : 0;
    if (!IoInt(stream, read, &has))
        return 0;
    if (!has)
        return 1;
    if (!read)
        return CDiskHelper::EncodeImage(stream, m_image, 13);
    // Reading decodes into a fresh 1 by 1 image. The old image is replaced only after the decode
    // succeeds, and a failure frees the new image.
    ZkImage image = zkCreateImage(RIT_RGB, 1, 1);
    if (!image || !CDiskHelper::DecodeImage(stream, image)) {
        zkDestroyImage(image);
        return 0;
    }
    zkDestroyImage(m_image);
    m_image = image;
    return 1;
}

// The file row is one past the rows CIndicater has.
int CPicture::GetParamCount() const { return CIndicater::GetParamCount() + 1; }

bool CPicture::GetParamInfo(int index, ZkParamInfo* info) const
{
    // The index equal to the base count is the file row; every other index goes to CIndicater.
    if (index != CIndicater::GetParamCount())
        return CIndicater::GetParamInfo(index, info);
    if (!info)
        return false;
    *info = {"file", "图片文件", ZkParamKind::File, 0.0, 0.0, 0.0, m_file, {}};
    return true;
}

bool CPicture::SetParamValue(int index, double value, const std::string& text)
{
    if (index != CIndicater::GetParamCount())
        return CIndicater::SetParamValue(index, value, text);
    // The same file name returns true without loading again.
    if (text == m_file)
        return true;
    ZkImage image = zkLoadImage(text.c_str());
    // SetImage keeps its own copy, so the loaded image is destroyed either way. m_file changes
    // only when the load and the copy both succeed.
    const bool loaded = image && SetImage(image);
    zkDestroyImage(image);
    if (loaded)
        m_file = text;
    return loaded;
}
