// The readings file of a sight's measuring elements: GBK text with CR LF, one line per element.
#include "CSightView.h"
#include "ElementReadings.h"
#include "LineElements.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(ElementReadings, GbkLinesEndedByCrLf)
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
    EXPECT_EQ(text.rfind("#QUELMARK(Velto)二次元控件输出\r\n#\r\n#当前视场:Mockgrab0, 单位: ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n1; " + line->GetName() + "; 线形; " + line->ToString() + "; \r\n"), std::string::npos) << text;
    EXPECT_EQ(bytes.find("长度"), std::string::npos) << "stored in GBK, not UTF-8";

    EXPECT_FALSE(WriteElementReadings(dir.filePath(QStringLiteral("missing/r.txt")), view, QString()));
}
