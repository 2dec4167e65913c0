// Text drawn with an installed font through fontconfig and FreeType, for OCR tests of any script.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <opencv2/core.hpp>

#include <string>

/// The file of the font fontconfig picks for a language ("zh-cn"); empty when it has none.
inline std::string FontFileForLanguage(const std::string& language)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>((":lang=" + language).c_str()));
    std::string file;
    if (config && pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            FcLangSet* languages = nullptr;
            // a fallback font without the language is no match
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
                FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language.c_str())) != FcLangDifferentLang)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
    }
    if (pattern)
        FcPatternDestroy(pattern);
    if (config)
        FcConfigDestroy(config);
    return file;
}

/// Draws `text` in dark grey with its baseline at `origin`, glyphs `pixels` high, anti-aliased by
/// FreeType, onto a grey or colour image. False when the font does not open.
inline bool DrawFontText(cv::Mat& image, const std::string& fontFile, const std::u32string& text, cv::Point origin,
                         int pixels)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    const bool opened = FT_New_Face(library, fontFile.c_str(), 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) == 0;
    int penX = origin.x;
    for (char32_t c : text) {
        if (!opened || FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            break;
        const FT_Bitmap& glyph = face->glyph->bitmap;
        const int left = penX + face->glyph->bitmap_left, top = origin.y - face->glyph->bitmap_top;
        for (int y = 0; y < int(glyph.rows); ++y)
            for (int x = 0; x < int(glyph.width); ++x) {
                const int px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= image.cols || py >= image.rows)
                    continue;
                const double a = glyph.buffer[y * glyph.pitch + x] / 255.0;
                uchar* p = image.ptr<uchar>(py) + px * image.channels();
                for (int k = 0; k < image.channels(); ++k)
                    p[k] = cv::saturate_cast<uchar>(p[k] * (1.0 - a) + 25.0 * a);
            }
        penX += int(face->glyph->advance.x >> 6);
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return opened;
}
