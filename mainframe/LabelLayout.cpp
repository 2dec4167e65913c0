// One-line placement of the link label's text.
#include "LabelLayout.h"

int FitTextLength(int length, int width, const std::function<int(int)>& widthOf)
{
    // Halving uses integer division: a length of 10 tries 10, 5, 2 and 1, and returns the first
    // that fits.
    for (int n = length; n > 0; n /= 2)
        if (widthOf(n) <= width)
            return n;
    return 0;
}

QPoint AlignTextPosition(int alignment, QSize boxSize, QSize textSize)
{
    int x = 0;
    // Right wins over centred when both bits are set; a text larger than the box gives a negative
    // x, and the same holds for y below.
    if (alignment & 4)
        x = boxSize.width() - textSize.width();
    else if (alignment & 2)
        x = (boxSize.width() - textSize.width()) / 2;
    int y = 0;
    if (alignment & 0x10)
        y = (boxSize.height() - textSize.height()) / 2;
    else if (alignment & 0x20)
        y = boxSize.height() - textSize.height();
    return {x, y};
}
