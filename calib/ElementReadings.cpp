// The text file of a sight's measuring-element readings.
#include "ElementReadings.h"

#include "CSightView.h"
#include "FileReplacement.h"
#include "TextCodec.h"

#include <QFile>

#include <sstream>

bool WriteElementReadings(const QString& path, CSightView& view, const QString& source)
{
    std::string text;
    // Each header line is converted from UTF-8 to GBK and ended with CR LF.
    auto add = [&text](const std::string& line) { text += TextCodec::Utf8ToGbk(line) + "\r\n"; };
    add("#QUELMARK(Velto)二次元控件输出");
    add("#");
    add("#当前视场:" + source.toStdString() + ", 单位: " + view.GetUE()->GetText(0));
    add("#字段定义如下:");
    add("#序号; 名称;  控件类型;  测量值;  ");
    add("#");
    add("#");
    std::ostringstream lines;  // the element lines come in GBK already
    // The element lines are appended unconverted; a failed export returns before the file is
    // touched.
    if (!view.ExportMeasureText(lines))
        return false;
    text += lines.str();
    FileReplacement file(QFile::encodeName(path).toStdString());
    // Commit runs only after the whole text was written.
    return file.Write(text.data(), text.size()) && file.Commit();
}
