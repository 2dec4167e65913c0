// Code readers against libzint's symbols, OCR of drawn print, and the scanner on a pseudo-terminal pair.
#include "CBarcode2dKt.h"
#include "CBarcodeKt.h"
#include "CBarcodeScannerKt.h"
#include "CEasyOcrKt.h"
#include "FontText.h"
#include "OcrEngine.h"
#include "ToolScenes.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <cstdlib>
#include <pty.h>
#include <unistd.h>

namespace {

// Tesseract's OpenMP threads stay at one: the machine is shared with other test runs.
const int kOneThread = setenv("OMP_THREAD_LIMIT", "1", 1);

// The symbol libzint draws for `data`, two pixels a module, on white with a quiet margin.
cv::Mat ZintSymbol(int symbology, const std::string& data)
{
    // ZBarcode_Create allocates a symbol that must be freed by ZBarcode_Delete below, including
    // when encoding fails.
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->scale = 2;
    // Turning off the human-readable text keeps printed digits out of the bitmap, so the reader
    // sees only bars or modules.
    symbol->show_hrt = 0;
    // The length is passed explicitly, and the last argument is the rotation angle, so the symbol
    // is drawn unrotated.
    const int status = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(data.c_str()),
                                                  int(data.size()), 0);
    cv::Mat out;
    // Statuses below ZINT_ERROR are warnings and still fill the bitmap; on an error, out stays
    // empty, which the caller asserts against.
    if (status < ZINT_ERROR) {
        // This Mat wraps libzint's RGB bitmap without copying it, but cvtColor writes into out's
        // own memory, so out stays valid after ZBarcode_Delete frees the bitmap.
        cv::Mat rgb(symbol->bitmap_height, symbol->bitmap_width, CV_8UC3, symbol->bitmap);
        cv::cvtColor(rgb, out, cv::COLOR_RGB2GRAY);
    }
    ZBarcode_Delete(symbol);
    return out;
}

}  // namespace

TEST(CodeTools, DecodeEverySymbologyThatLibzintMakes)
{
    // setenv returns 0 on success, so this checks that the thread limit was set; reading
    // kOneThread also makes sure its namespace-scope initializer runs in this binary.
    ASSERT_EQ(kOneThread, 0);
    // kind picks the 1D tool (1126) or the 2D tool; choice is the tool's symbology parameter; text
    // is the expected decode, which for EAN-13 and UPC-A adds the check digit libzint appends
    // (590123412345 becomes 5901234123457); name is the reported symbology. Rows with choice 0
    // still expect a specific name.
    struct Case {
        int kind, choice, symbology;
        std::string data, text, name;
    };
    const Case cases[] = {
        {1126, 1, BARCODE_CODE128, "QM-2026-0042", "QM-2026-0042", "CODE-128"},
        {1126, 2, BARCODE_CODE39, "QM2026", "QM2026", "CODE-39"},
        {1126, 3, BARCODE_EANX, "590123412345", "5901234123457", "EAN-13"},
        {1126, 4, BARCODE_UPCA, "72527273070", "725272730706", "UPC-A"},
        {1126, 5, BARCODE_C25INTER, "12345678", "12345678", "I2/5"},
        {1126, 0, BARCODE_CODE128, "AUTO 17", "AUTO 17", "CODE-128"},
        {1127, 1, BARCODE_QRCODE, "https://example.org/p/100", "https://example.org/p/100", "QR-Code"},
        {1127, 2, BARCODE_DATAMATRIX, "LOT 20261215", "LOT 20261215", "DataMatrix"},
        {1127, 0, BARCODE_DATAMATRIX, "DM-AUTO", "DM-AUTO", "DataMatrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const cv::Mat symbol = ZintSymbol(c.symbology, c.data);
        ASSERT_FALSE(symbol.empty());
        // The page is the symbol plus a 40-pixel white border on each side, so it is 80 pixels
        // larger in each dimension.
        cv::Mat page(symbol.rows + 80, symbol.cols + 80, CV_8UC1, cv::Scalar::all(255));
        symbol.copyTo(page(cv::Rect(40, 40, symbol.cols, symbol.rows)));
        OwnedImage image(page);
        std::unique_ptr<CBarcode> tool;
        if (c.kind == 1126)
            tool = std::make_unique<CBarcodeKt>();
        else
            tool = std::make_unique<CBarcode2dKt>();
        tool->Create(nullptr, "bc", -1, -1);
        // The inspection rectangle is inset 10 pixels from every page edge, so it contains the
        // symbol pasted at offset 40 with 30 pixels to spare.
        tool->SetClientRect(10, 10, page.cols - 20, page.rows - 20);
        SetParam(*tool, "symbology", c.choice);
        SetParam(*tool, "expected", 0, c.text);
        ASSERT_EQ(ShotAndInspect(*tool, image.image), 1);
        EXPECT_EQ(Num(*tool, "count"), 1);
        EXPECT_EQ(Text(*tool, "text"), c.text);
        EXPECT_EQ(Text(*tool, "symbology"), c.name);
        // The symbol starts 40 pixels in, so box coordinates 0 and 2 must lie within 2 pixels of
        // that margin on their respective sides.
        EXPECT_GE(Num(*tool, "box", 0), 38);
        EXPECT_LE(Num(*tool, "box", 2), page.cols - 38);
        SetParam(*tool, "expected", 0, "something else");
        EXPECT_EQ(ShotAndInspect(*tool, image.image), 0) << "the wrong content fails";
        EXPECT_EQ(Text(*tool, "text"), c.text);
    }
    // On a blank page, inspection fails, the count is 0, and no text element is produced at all,
    // not even an empty one.
    CBarcodeKt none;
    none.Create(nullptr, "bc", -1, -1);
    OwnedImage blank(cv::Mat(200, 300, CV_8UC1, cv::Scalar::all(255)));
    EXPECT_EQ(ShotAndInspect(none, blank.image), 0);
    EXPECT_EQ(Num(none, "count"), 0);
    EXPECT_EQ(none.GetResult()->ElementCount("text"), 0);
}

TEST(OcrTool, ReadsPrintAndFailsWithoutLanguageData)
{
    // The background is light grey and the text is dark (25), with its baseline at y 52 and stroke
    // thickness 2.
    cv::Mat label(80, 360, CV_8UC3, cv::Scalar(246, 246, 244));
    cv::putText(label, "LOT 20261215", {12, 52}, cv::FONT_HERSHEY_DUPLEX, 0.9, cv::Scalar::all(25), 2, cv::LINE_AA);
    OwnedImage image(label);
    CEasyOcrKt ocr;
    ocr.Create(nullptr, "o", -1, -1);
    // The rectangle spans y 14 to 66, which covers the glyphs that sit above the baseline at 52.
    ocr.SetClientRect(4, 14, 300, 52);
    SetParam(ocr, "char_height", 22);
    const auto list = ReadingList(ocr.GetResult());
    ASSERT_EQ(ShotAndInspect(ocr, image.image), 1) << Text(ocr, "text") << " " << Num(ocr, "score");
    EXPECT_EQ(Text(ocr, "text"), "LOT 20261215");
    // The count is 11 because "LOT 20261215" has 12 characters, one of which is a blank.
    EXPECT_EQ(Num(ocr, "count"), 11);
    EXPECT_GT(Num(ocr, "score"), 0.6);
    SetParam(ocr, "charset", 0);  // digits only
    // Starting the rectangle at x 70 leaves "LOT " outside it, so only the digits are read.
    ocr.SetClientRect(70, 14, 230, 52);
    ASSERT_EQ(ShotAndInspect(ocr, image.image), 1);
    EXPECT_EQ(Text(ocr, "text"), "20261215");
    // The expected text differs from the print in its last digit only, and that is enough to fail
    // the inspection.
    SetParam(ocr, "expected", 0, "20261216");
    EXPECT_EQ(ShotAndInspect(ocr, image.image), 0);
    EXPECT_EQ(ReadingList(ocr.GetResult()), list);

    // The variable is copied into keep before setenv, because setenv may invalidate the pointer
    // returned by getenv; it is restored at the end so later tests still find the language data.
    const char* saved = std::getenv("TESSDATA_PREFIX");
    const std::string keep = saved ? saved : "";
    setenv("TESSDATA_PREFIX", "/nonexistent/tessdata", 1);
    CEasyOcrKt missing;
    missing.Create(nullptr, "o", -1, -1);
    missing.SetClientRect(4, 14, 300, 52);
    int error = 0;
    // Without language data, the test expects inspection to fail with error -5 and to leave the
    // text empty.
    EXPECT_EQ(ShotAndInspect(missing, image.image, &error), 0);
    EXPECT_EQ(error, -5);
    EXPECT_EQ(Text(missing, "text"), "");
    if (saved)
        setenv("TESSDATA_PREFIX", keep.c_str(), 1);
    else
        unsetenv("TESSDATA_PREFIX");
}

TEST(OcrTool, ReadsChineseDrawnWithTheCjkFont)
{
    // An empty result means fontconfig has no font that covers zh-cn, and the test stops here.
    const std::string font = FontFileForLanguage("zh-cn");
    ASSERT_FALSE(font.empty()) << "scripts/setup installs a CJK font";
    cv::Mat label(90, 460, CV_8UC3, cv::Scalar(246, 246, 244));
    // The glyphs are 44 pixels high with the baseline at y 62, inside the 90-row label.
    ASSERT_TRUE(DrawFontText(label, font, U"产品检测合格", {16, 62}, 44));
    OwnedImage image(label);
    CEasyOcrKt ocr;
    ocr.Create(nullptr, "o", -1, -1);
    ocr.SetClientRect(4, 4, 440, 80);
    SetParam(ocr, "char_height", 44);
    SetParam(ocr, "charset", 3);  // 全部: English and simplified Chinese
    ASSERT_EQ(ShotAndInspect(ocr, image.image), 1) << Text(ocr, "text") << " " << Num(ocr, "score");
    EXPECT_EQ(Text(ocr, "text"), "产品检测合格");
    // The six characters take 18 bytes in UTF-8, so a count of 6 shows the tool counts characters.
    EXPECT_EQ(Num(ocr, "count"), 6) << "characters, not bytes";
}

TEST(OcrTool, BlanksBetweenChineseCharactersGoAndOthersStay)
{
    // Blanks are removed only between Chinese characters or after the full-width comma: both runs
    // go in the first case, and in the fifth case after the comma. Blanks next to digits, Latin
    // letters, or at the ends stay, bytes that do not form a whole character pass through
    // unchanged, and empty input stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"产品 检测  合格", "产品检测合格"}, {"批号 20261215", "批号 20261215"}, {"LOT 2026", "LOT 2026"},
        {"合格 OK 品", "合格 OK 品"},       {"品，  合格", "品，合格"},          {" 合 ", " 合 "},
        {"\xE4\xBA 合", "\xE4\xBA 合"},   {"", ""},
    };
    for (const auto& [read, joined] : cases)
        EXPECT_EQ(OcrEngine::JoinHanCharacters(read), joined) << read;
}

TEST(ScannerTool, ReadsCodeLinesFromAPseudoTerminal)
{
    int master = -1, slave = -1;
    char name[128] = {};
    // openpty writes the slave's device path into name, and that path becomes the scanner's port.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    CBarcodeScannerKt scanner;
    SetParam(scanner, "port", 0, name);
    SetParam(scanner, "timeout_ms", 200);
    int error = 0;
    // Before Open, inspection fails with error -6.
    EXPECT_EQ(ShotAndInspect(scanner, nullptr, &error), 0);
    EXPECT_EQ(error, -6) << "closed";
    ASSERT_TRUE(scanner.Open(-1));
    // Each send must be written completely in a single write call.
    const auto send = [&](const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); };
    send("QM-20");
    send("26-0042\r");
    // The 5000-byte line between the two newlines is dropped as a whole, so the next read yields
    // SECOND.
    send("\n" + std::string(5000, 'X') + "\nSECOND\n");
    ASSERT_EQ(ShotAndInspect(scanner, nullptr, &error), 1);
    EXPECT_EQ(Text(scanner, "text"), "QM-2026-0042");
    EXPECT_EQ(Num(scanner, "count"), 1);
    ASSERT_EQ(ShotAndInspect(scanner, nullptr, &error), 1) << "the long line was dropped";
    EXPECT_EQ(Text(scanner, "text"), "SECOND");
    // Once the input is used up, inspection waits for timeout_ms (200) and then fails with -6 and
    // a count of 0.
    EXPECT_EQ(ShotAndInspect(scanner, nullptr, &error), 0);
    EXPECT_EQ(error, -6) << "no code in time";
    EXPECT_EQ(Num(scanner, "count"), 0);
    scanner.Close();
    close(master);
    close(slave);
}
