// The readings file of a sight's measuring elements and the two element text exports behind it.
#include "AngleElements.h"
#include "AreaElements.h"
#include "CSightView.h"
#include "ElementReadings.h"
#include "LineElements.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sstream>

namespace {

// A kind of the line range that is no curve at all.
class NotACurve final : public CCaliber {
public:
    // Clone copies through the private copy constructor, so only Clone can make copies; the copy
    // and the delegate are then passed to FinishClone.
    NotACurve() : CCaliber(2306) {}
    CUCObj* Clone(CDelegate* d) const override { return FinishClone(new NotACurve(*this), d); }

private:
    NotACurve(const NotACurve&) = default;
};

class TextMark final : public CCaliber {  // a kind outside every measuring range
public:
    // The exports skip this kind without using up a number, as the numbering test below shows.
    TextMark() : CCaliber(-4095) {}
    CUCObj* Clone(CDelegate* d) const override { return FinishClone(new TextMark(*this), d); }

private:
    TextMark(const TextMark&) = default;
};

// Expected text is built in UTF-8 and converted, because the exports write GBK bytes.
std::string Gbk(const std::string& utf8) { return TextCodec::Utf8ToGbk(utf8); }

}  // namespace

TEST(ElementReadings, HeaderThenOneNumberedLinePerMeasuringElementInGbk)
{
    QTemporaryDir dir;
    CSightView view;
    view.SetSightFormat(RIT_RGB, 640, 480);
    auto* line = new CFreeLine;
    view.AddMeasureElement(line, QStringLiteral("长度"), false);
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    ASSERT_TRUE(WriteElementReadings(path, view, QStringLiteral("Mockgrab0")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    const std::string text = TextCodec::GbkToUtf8(bytes);
    // The header begins with fixed lines ending in CRLF and names the view passed to the writer;
    // the unit that follows is not checked.
    EXPECT_EQ(text.rfind("#QUELMARK(Velto)二次元控件输出\r\n#\r\n#当前视场:Mockgrab0, 单位: ", 0), 0u) << text;
    // Two bare # lines close the header; each element is then written as its number, name, kind
    // word and ToString text, separated by ";\t" and "\t;".
    const std::string last = "#\r\n#\r\n1;\t" + line->GetName() + "\t;线形\t;" + line->ToString() + ";\r\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
    EXPECT_EQ(bytes.find("长度"), std::string::npos) << "stored in GBK, not UTF-8";

    // A path inside a directory that does not exist makes the write fail.
    EXPECT_FALSE(WriteElementReadings(dir.filePath(QStringLiteral("missing/r.txt")), view, QString()));
}

TEST(ElementText, NumbersOnlyTheMeasuringKinds)
{
    CSightView view;
    view.SetSightFormat(RIT_RGB, 640, 480);
    auto* point = new CPointAny;
    auto* other = new TextMark;
    auto* angle = new CAngleAny;
    auto* area = new CCircle;
    for (CUCObj* element : std::initializer_list<CUCObj*>{point, other, angle, area})
        view.AddMeasureElement(element, QString(), false);
    // Naming the skipped element after it was added changes nothing in the export.
    other->SetName("note");
    std::ostringstream out;
    ASSERT_TRUE(view.ExportMeasureText(out));
    // The numbers run 1 to 3 across four elements because the text mark takes none; angles are
    // written as 角度 and areas as 面形.
    EXPECT_EQ(out.str(), Gbk("1;\t" + point->GetName() + "\t;线形\t;" + point->ToString() + ";\r\n" +  // a point is a line
                             "2;\t" + angle->GetName() + "\t;角度\t;" + angle->ToString() + ";\r\n" +
                             "3;\t" + area->GetName() + "\t;面形\t;" + area->ToString() + ";\r\n"));

    // a line as long as names go: no buffer cuts it
    const std::string name(255, 'n');
    auto* longLine = new CFreeLine;
    // Emptying the measure list restarts the numbering at 1.
    view.ClearLists(SL_MEASURE);
    ASSERT_TRUE(view.AddMeasureElement(longLine, QString::fromStdString(name), false));
    std::ostringstream longOut;
    ASSERT_TRUE(view.ExportMeasureText(longOut));
    EXPECT_EQ(longOut.str(), Gbk("1;\t" + longLine->GetName() + "\t;线形\t;" + longLine->ToString() + ";\r\n"));
}

TEST(ElementText, GeometryOfLinesAndAreasWithAnglesSkipped)
{
    CSightView view;
    view.SetSightFormat(RIT_RGB, 640, 480);
    auto* line = new CFreeLine;
    auto* angle = new CAngleAny;
    auto* circle = new CCircle;
    for (CUCObj* element : std::initializer_list<CUCObj*>{line, angle, circle})
        view.AddMeasureElement(element, QString(), false);
    const double ends[] = {10.5, 20, 110, 220.25};
    for (int i = 0; i < 4; ++i)
        line->SetGeometryAt(i, ends[i], 1);
    std::string circleValues;
    // The circle's values are read through its handle and printed with std::to_string, which uses
    // six decimals, the same form the export uses for the line.
    for (int i = 0; i < zpkGetGeometryCount(circle->GetHandle()); ++i)
        circleValues += std::to_string(zpkGetGeometry(circle->GetHandle(), i)) + "\r\n";
    std::ostringstream out;
    ASSERT_TRUE(view.ExportMeasureGeometry(out));
    // Each kept element writes a header line and then one value per line; the angle writes nothing
    // at all.
    EXPECT_EQ(out.str(), "LINE\r\n10.500000\r\n20.000000\r\n110.000000\r\n220.250000\r\n"
                         "CIRCLE AREA\r\n" + circleValues);

    // an element of a line kind without a curve fails the export after what came before it
    view.AddMeasureElement(new NotACurve, QStringLiteral("odd"), false);
    view.AddMeasureElement(new CFreeLine, QString(), false);
    std::ostringstream failed;
    // The export stops at the element with no curve and returns false; the line added after it
    // never appears, while what was written before it stays in the stream.
    EXPECT_FALSE(view.ExportMeasureGeometry(failed));
    EXPECT_EQ(failed.str(), out.str());
}
