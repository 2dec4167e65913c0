// The text file of a sight's measuring-element readings.
#include "ElementReadings.h"

#include "CSightView.h"
#include "FileReplacement.h"
#include "LineElements.h"
#include "TextCodec.h"

#include <QFile>

namespace {

// Family name and main reading of a measuring element.
std::pair<const char*, std::string> Reading(const CUCObj* element)
{
    if (const auto* line = dynamic_cast<const CLineGauge*>(element))
        return {"线形", line->ToString()};
    if (const auto* angle = dynamic_cast<const CAngleGauge*>(element))
        return {"角度", angle->ToString()};
    if (const auto* area = dynamic_cast<const CAreaGauge*>(element))
        return {"面形", area->ToString()};
    return {"其它", std::string()};
}

}  // namespace

bool WriteElementReadings(const QString& path, CSightView& view, const QString& source)
{
    std::string text;
    auto add = [&text](const std::string& line) { text += TextCodec::Utf8ToGbk(line) + "\r\n"; };
    add("#QUELMARK(Velto)二次元控件输出");
    add("#");
    add("#当前视场:" + source.toStdString() + ", 单位: " + view.GetUE()->GetText(0));
    add("#字段定义如下:");
    add("#序号; 名称;  控件类型;  测量值;  ");
    add("#");
    add("#");
    int index = 0;
    for (const auto& element : view.GetMeasureList()) {
        const auto [family, value] = Reading(element.get());
        add(std::to_string(++index) + "; " + element->GetName() + "; " + family + "; " + value + "; ");
    }
    FileReplacement file(QFile::encodeName(path).toStdString());
    return file.Write(text.data(), text.size()) && file.Commit();
}
