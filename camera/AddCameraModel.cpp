// The add-camera dialog's lists and the vendor rewrite of the camera-module list.
#include "AddCameraModel.h"

#include "PrivateProfile.h"
#include "SightSource.h"
#include "NumberText.h"
#include "TextCodec.h"
#include "ZcbCameraPtr.h"

#include <QFile>

namespace {

// The part of one "key=value" item after its first "=", or the whole item when "=" leads or is missing.
QString ItemValue(const QString& item)
{
    // eq > 0: "a=b" gives "b", while "=b" and "ab" come back whole.
    const int eq = item.indexOf(QLatin1Char('='));
    return eq > 0 ? item.mid(eq + 1) : item;
}

QStringList EnumerateLines(const QString& module, int bufferSize, bool formatted)
{
    QStringList lines;
    const ZcbCameraPtr camera =
        ZcbCreateCamera(SightModulePath(module).toStdString(), nullptr, ZCB_CREATE_ENUMERATE);
    if (!camera)
        return lines;  // a module that cannot be loaded lists nothing, silently
    const int count = zcbEnumerateDevice(camera.get());
    // The buffer size per call is 84 for module devices and 256 for smart cameras.
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    for (int i = 0; i < count; ++i) {
        // Only a positive return counts as read. The buffer's text is used only in the formatted
        // list.
        const bool read = zcbGetDeviceString(camera.get(), i, buffer.data(), bufferSize) > 0;
        // Device numbers start at 1: index 0 gives "module:1".
        const QString numbered = QStringLiteral("%1:%2").arg(module).arg(i + 1);
        if (formatted)
            lines << (read ? FormatDeviceString(QString::fromUtf8(buffer.data())) : numbered);
        else
            lines << (read ? numbered : QString());
    }
    return lines;
}

const char* const kProfileHeader[] = {
    "#字段：序号;库名称;模块描述;型号;接口类型;分辨率;颜色;\r\n",
    "# \r\n",
    "#接口类型: GigE-0; Usb- 1;1394- 2, CamLink- 3，采集卡-4; 未分类- 5; \r\n",
    "#\r\n",
    "#序号，库名称(不需要在后面添加.dll)，模块名均不可重复\r\n",
    "# \r\n",
    "#******************************************************* \r\n",
};

const char* FixedModuleText(const QString& module)
{
    if (module == QLatin1String("Gigegrab"))
        return "Gigegrab;Basler相机;未知;未知;未知;未知;\r\n";
    if (module == QLatin1String("Filtergrab"))
        return "Filtergrab;DirectShow模式相机;未知;未知;未知;未知; \r\n";
    if (module == QLatin1String("Netgrab"))
        return "Netgrab;网络IP摄像头;未知;0;未知;未知;\r\n";
    return nullptr;
}

}  // namespace

QString FormatDeviceString(const QString& description)
{
    QString text = description;
    QString result;
    int comma = 0;
    // The search starts at 1, so a leading comma is not a separator. "a=1, b=2,c" gives "1, 2, c",
    // but "a=1," gives "1, " with a trailing separator. The last item is not trimmed.
    while (!text.isEmpty() && (comma = text.indexOf(QLatin1Char(','), 1)) > 0) {
        const QString item = text.left(comma).trimmed();
        text = text.mid(comma + 1);
        result += ItemValue(item) + QStringLiteral(", ");
    }
    if (!text.isEmpty())
        result += ItemValue(text);
    return result;
}

std::vector<ModuleListRow> ReadModuleList(const QString& profilePath)
{
    std::vector<ModuleListRow> rows;
    QFile file(profilePath);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    // The file is decoded from GBK to UTF-8 before splitting; VendorProfileBytes writes the
    // reverse.
    const QString all = QString::fromStdString(TextCodec::GbkToUtf8(file.readAll().toStdString()));
    for (const QString& raw : all.split(QLatin1Char('\n'))) {
        // Trimming also drops the CR of CR LF lines.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        // "1;lib;text;" splits into four fields, the last one empty, so it passes; "1;lib;text"
        // has three and is skipped.
        if (fields.size() < 4)
            continue;  // three ";"-ended fields
        const QString index = fields[0].trimmed(), text = fields[2].trimmed();
        if (index.isEmpty() || fields[1].trimmed().isEmpty() || text.isEmpty())
            continue;
        rows.push_back({NumberText::ParseInt(index.toStdString()), text});
    }
    return rows;
}

QStringList ListModuleDevices(const QString& module) { return EnumerateLines(module, 84, false); }

QStringList ListSmartCameras() { return EnumerateLines(QStringLiteral("Smartgrab"), 256, true); }

const std::vector<CameraVendorRow>& CameraVendorTable()
{
    // Built once, on the first call. Rows are in this order (codes 1, 3, 2), not sorted by code.
    static const std::vector<CameraVendorRow> table = {
        {1, "Filtergrab", "DirectShow模式相机(支持免驱USB相机)"},
        {3, "Netgrab", "网络IP相机(RTMP, RTSP协议)"},
        {2, "Gigegrab", "Balser(德国巴斯勒)"},
    };
    return table;
}

QString VendorModuleName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Capgrab");
    case 2: return QStringLiteral("Gigegrab");
    case 3: return QStringLiteral("Netgrab");
    // Code 1 and every unknown code give Filtergrab.
    default: return QStringLiteral("Filtergrab");
    }
}

QByteArray VendorProfileBytes(const QStringList& modules)
{
    std::string utf8;
    for (const char* line : kProfileHeader)
        utf8 += line;
    int row = 0;
    for (const QString& module : modules)
        if (const char* text = FixedModuleText(module))
            utf8 += std::to_string(++row) + ";" + text;
    return QByteArray::fromStdString(TextCodec::Utf8ToGbk(utf8));
}

bool WriteVendorProfile(const QString& profilePath, const QStringList& modules)
{
    // The whole byte string goes to ReplaceFile in one call.
    return ReplaceFile(profilePath.toStdString(), VendorProfileBytes(modules).toStdString());
}
