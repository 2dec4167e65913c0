// The image's rows regrouped by column modulo a stride, for scoring windows that lie a stride apart.
#pragma once

#include "LargeBuffer.h"
#include "tremova.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tremova {

/// Regrouped row y holds, for each residue r = 0 .. s - 1, the pixels at columns r, r + s, r + 2s, ...
/// side by side. Windows whose left columns are s apart (a coarse grid's cells on one row) then find
/// any one template pixel's values side by side, so one load feeds a vector lane per window, as it does
/// for neighbouring windows in the image itself. Each residue's stretch ends in zeros, so a vector may run
/// past the last column. Rows are built when first asked for. Borrows the image; one thread.
class StrideRows {
public:
    /// Lanes a vector reads past a residue's last pixel.
    static constexpr int kSpareLanes = 16;

    StrideRows(const ZkImageData& image, int stride);

    int Stride() const { return m_stride; }
    /// Bytes from one regrouped row to the next.
    std::ptrdiff_t RowStep() const { return m_rowStep; }
    /// Where image column c lies in a regrouped row: its residue's stretch, then c / s.
    std::ptrdiff_t Offset(int column) const
    {
        return static_cast<std::ptrdiff_t>(column % m_stride) * m_stretch + column / m_stride;
    }

    /// Makes rows first .. first + count - 1 ready and returns regrouped row 0; rows are RowStep() apart.
    const unsigned char* Rows(int first, int count);

private:
    void Build(int y);

    const ZkImageData& m_image;
    int m_stride;
    std::ptrdiff_t m_stretch;  // bytes per residue, spare lanes included
    std::ptrdiff_t m_rowStep;
    std::vector<unsigned char, LargeBufferAllocator<unsigned char>> m_rows;
    std::vector<std::uint8_t> m_built;
};

}  // namespace tremova
