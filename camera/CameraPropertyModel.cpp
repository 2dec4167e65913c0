// The camera property dialog's rows and rules: parsing the parameter file, showing and applying rows.
#include "CameraPropertyModel.h"

#include "AppLog.h"
#include "CameraProfile.h"
#include "LinkText.h"
#include "NumberText.h"
#include "Settings.h"
#include "SightSource.h"
#include "TextCodec.h"
#include "ZcbCameraPtr.h"

#include <QFile>

#include <algorithm>

namespace {

const char* const kCommonKeys[] = {"exposure", "bright", "contrast", "gain"};

int Atoi(const QString& text) { return NumberText::ParseInt(text.toStdString()); }

bool IsCommonKey(const QString& lower)
{
    return std::any_of(std::begin(kCommonKeys), std::end(kCommonKeys),
                       [&](const char* key) { return lower == QLatin1String(key); });
}

std::vector<CamParam> ReadParamFile(const QString& path)
{
    std::vector<CamParam> params;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return params;
    const QString text = QString::fromStdString(TextCodec::GbkToUtf8(file.readAll().toStdString()));
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (std::optional<CamParam> param = ParseParamLine(line))
            params.push_back(*param);
    return params;
}

}  // namespace

int ParseParamType(const QString& letter)
{
    const QString upper = letter.trimmed().toUpper();
    if (upper == QLatin1String("E")) return 0;
    if (upper == QLatin1String("B")) return 1;
    if (upper == QLatin1String("N")) return 2;
    if (upper == QLatin1String("T")) return 4;
    return -1;
}

int ParseParamAccess(const QString& letters)
{
    const QString upper = letters.trimmed().toUpper();
    if (upper == QLatin1String("RW") || upper == QLatin1String("WR")) return 3;
    if (upper == QLatin1String("W")) return 2;
    return 1;
}

QStringList ParamListItems(const QString& list)
{
    QStringList items = list.split(QLatin1Char(','));
    items.removeLast();  // the text after the last comma is no item
    QStringList result;
    for (const QString& item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            break;
        result << trimmed;
    }
    return result;
}

int ParamListIndexOf(const QString& item, const QString& list)
{
    return static_cast<int>(ParamListItems(list).indexOf(item.trimmed()));
}

QString ParamListItemAt(const QString& list, int index)
{
    const QStringList items = ParamListItems(list);
    if (items.isEmpty())
        return QString();
    return index >= 0 && index < items.size() ? items[index] : items.last();
}

QString ParamListItemMatching(const QString& list, int number)
{
    const QStringList items = ParamListItems(list);
    const int index = static_cast<int>(items.indexOf(QString::number(number)));
    return ParamListItemAt(list, index < 0 ? static_cast<int>(items.size()) : index);
}

std::optional<CamParam> ParseParamLine(const QString& rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return std::nullopt;
    QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() < 6)
        return std::nullopt;  // five ";"-ended fields
    for (int i = 0; i < 5; ++i) {
        fields[i] = fields[i].trimmed();
        if (fields[i].isEmpty())
            return std::nullopt;
    }
    const int type = ParseParamType(fields[2]);
    if (type < 0)
        return std::nullopt;
    return CamParam{fields[0], fields[1], type, fields[3], ParseParamAccess(fields[4])};
}

CameraPropertyModel::CameraPropertyModel(ZcbCamera camera, QString module, QString paramFile, int deviceIndex,
                                         std::function<bool()> sightRunning, std::function<void()> setupChanged)
    : m_camera(camera), m_module(std::move(module)), m_paramFile(std::move(paramFile)), m_deviceIndex(deviceIndex),
      m_sightRunning(std::move(sightRunning)), m_setupChanged(std::move(setupChanged))
{
    for (const char* key : kCommonKeys)
        m_sliders.push_back({QString::fromLatin1(key)});
}

std::optional<int> CameraPropertyModel::Read(const QString& key) const
{
    int value = 0;
    if (!m_camera || !zcbGetParam(m_camera, key.toUtf8().constData(), &value))
        return std::nullopt;
    return value;
}

QString CameraPropertyModel::ResolutionText(int index) const
{
    char buffer[123];
    return zcbGetResolutionString(m_camera, index, buffer, sizeof buffer) > 0 ? QString::fromUtf8(buffer) : QString();
}

const CamSlider* CameraPropertyModel::Slider(const QString& key) const
{
    for (const CamSlider& slider : m_sliders)
        if (slider.key == key)
            return &slider;
    return nullptr;
}

void CameraPropertyModel::SetupSlider(const QString& key)
{
    for (CamSlider& slider : m_sliders) {
        if (slider.key != key)
            continue;
        const QByteArray name = key.toUtf8();
        slider.enabled = zcbGetParamMax(m_camera, name.constData(), &slider.max) &&
                         zcbGetParamMin(m_camera, name.constData(), &slider.min) &&
                         zcbGetParam(m_camera, name.constData(), &slider.value);
    }
}

void CameraPropertyModel::Load(bool common, bool list)
{
    if (!m_camera)
        return;
    if (list)
        m_rows.clear();  // a reload replaces the part's rows
    for (CamParam param : ReadParamFile(m_paramFile)) {
        const QString lower = param.name.toLower();
        if (common && IsCommonKey(lower))
            SetupSlider(lower);
        if (!list)
            continue;
        if (param.name == QLatin1String("Resolution")) {
            param.options.clear();
            for (int i = 0; i < zcbGetResolutionCount(m_camera); ++i)
                param.options += ZcbResolutionText(m_camera, i).c_str() + QStringLiteral(",");
            if (param.options.isEmpty())
                continue;
        } else if (lower == QLatin1String("source")) {
            QString source = QString::fromStdString(MaskLinkCredentials(ZcbResolutionText(m_camera, -2)));
            const int at = source.indexOf(QLatin1String("path::"));
            param.options = at >= 0 ? source.mid(at + 6) : source;
        }
        AddRow(param);
    }
}

QString CameraPropertyModel::RowText(const CamParam& param, int value) const
{
    const QString lower = param.name.toLower();
    switch (param.type) {
    case 2: return QString::number(value);
    case 1: return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 0:
        if (lower == QLatin1String("pixeldepth"))
            return ParamListItemMatching(param.options, value);
        return ParamListItemAt(param.options, lower == QLatin1String("flip") ? value + 1 : value);
    default: return QString();
    }
}

void CameraPropertyModel::AddRow(const CamParam& param)
{
    const QString lower = param.name.toLower();
    CamParamRow row{param, QString(), QStringList(), true};
    if (param.type == 4) {
        row.value = lower == QLatin1String("source") ? param.options : QString();
        row.editable = lower != QLatin1String("source");
    } else {
        const std::optional<int> value =
            Read(lower == QLatin1String("resolution") ? QStringLiteral("ResolutionIndex") : param.name);
        if (!value)
            return;  // a row whose value cannot be read is left out
        row.value = RowText(param, *value);
        if (param.type == 1) {
            row.choices = {QStringLiteral("FALSE"), QStringLiteral("TRUE")};
            row.editable = false;
        } else if (param.type == 0) {
            row.choices = ParamListItems(param.options);
            row.choices.removeDuplicates();
            row.editable = false;
        } else {
            row.editable = param.access != 1;
        }
    }
    m_rows.push_back(row);
}

CamParamRow* CameraPropertyModel::FindRow(const QString& name)
{
    for (CamParamRow& row : m_rows)
        if (row.param.name.compare(name, Qt::CaseInsensitive) == 0)
            return &row;  // the first of a name
    return nullptr;
}

bool CameraPropertyModel::SetCommon(const QString& key, int value)
{
    const bool ok = m_camera && zcbSetParam(m_camera, key.toUtf8().constData(), value);
    for (CamSlider& slider : m_sliders)
        if (slider.key == key)
            slider.value = ok ? value : Read(key).value_or(slider.value);
    return ok;
}

QString CameraPropertyModel::ApplyRow(const QString& name, const QString& text)
{
    const QString lower = name.toLower();
    const int v = Atoi(text);
    CamParamRow* row = FindRow(name);
    if (IsCommonKey(lower)) {
        SetCommon(lower, v);
        const QString shown = QString::number(Slider(lower)->value);
        if (row)
            row->value = shown;
        return shown;
    }
    if (!row)
        return text;
    const CamParam& param = row->param;
    const QByteArray key = param.name.toUtf8();
    const bool running = m_sightRunning && m_sightRunning();
    auto cameraValue = [&](const QString& readKey) { return RowText(param, Read(readKey).value_or(0)); };
    if (!(param.access & 2) || param.type == 4)
        return row->value;  // never written
    QString shown = row->value;
    if (param.type == 2) {
        const bool format = lower == QLatin1String("width") || lower == QLatin1String("height");
        const bool rate = lower == QLatin1String("framerate");
        if ((format || rate) && running) {
            shown = cameraValue(param.name);
        } else {
            const int value = rate ? std::clamp(v, 1, 600) : v;
            const bool ok = zcbSetParam(m_camera, key.constData(), value) != 0;
            if (ok && format && m_setupChanged)
                m_setupChanged();
            shown = ok && !rate && !format ? QString::number(value) : cameraValue(param.name);
        }
    } else if (param.type == 1) {
        const bool ok = zcbSetParam(m_camera, key.constData(), text == QLatin1String("TRUE") ? 1 : 0) != 0;
        shown = ok ? text : cameraValue(param.name);
    } else if (param.type == 0) {
        const int index = ParamListIndexOf(text, param.options);
        if (index < 0)
            return row->value;
        const bool resolution = lower == QLatin1String("resolution");
        const QString readKey = resolution ? QStringLiteral("ResolutionIndex") : param.name;
        if ((resolution || lower == QLatin1String("pixeldepth")) && running) {
            shown = cameraValue(readKey);
        } else {
            const int value = lower == QLatin1String("flip") ? index - 1 : resolution ? index : Atoi(text);
            const bool ok = zcbSetParam(m_camera, readKey.toUtf8().constData(), value) != 0;
            if (ok && (resolution || lower == QLatin1String("pixeldepth")) && m_setupChanged)
                m_setupChanged();
            shown = ok ? text : cameraValue(readKey);
        }
    }
    row->value = shown;
    return shown;
}

void CameraPropertyModel::SaveCameraParams() const
{
    if (!m_camera || (m_deviceIndex != 0 && m_deviceIndex != 1) || IsVirtualModule(m_module) ||
        ProfileReadInt(QStringLiteral("COMMON"), QStringLiteral("save_camera_params"), 0) == 0)
        return;
    const QString section = CameraSection(m_deviceIndex);
    for (const char* key : {"exposure", "gain", "contrast", "bright"})
        if (const std::optional<int> value = Read(QString::fromLatin1(key));
            value && IsParamFileKey(m_paramFile, QString::fromLatin1(key)))
            ProfileWriteInt(section, QString::fromLatin1(key), *value);
    CameraCapability capability{};
    zcbGetCapability(m_camera, &capability, sizeof capability);
    ProfileWriteInt(section, QStringLiteral("suport_roi"), capability.supportRoi);
    ProfileWriteInt(section, QStringLiteral("multi_reso"), capability.multiResolution);
    ProfileWriteInt(section, QStringLiteral("reso_idx"), Read(QStringLiteral("ResolutionIndex")).value_or(0));
    if (IsParamFileKey(m_paramFile, QStringLiteral("width")) && IsParamFileKey(m_paramFile, QStringLiteral("height"))) {
        ProfileWriteInt(section, QStringLiteral("width"), Read(QStringLiteral("width")).value_or(0));
        ProfileWriteInt(section, QStringLiteral("height"), Read(QStringLiteral("height")).value_or(0));
    }
}
