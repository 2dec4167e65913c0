// Reading profile.cam for the start-up sights.
#include "StartupProfile.h"

#include "NumberText.h"
#include "TextCodec.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr int kRequiredFields = 5;

// The first `count` ";"-ended fields, untrimmed; false when one is missing or empty.
bool SplitFields(const QString& line, int count, QStringList* fields)
{
    qsizetype start = 0;
    for (int i = 0; i < count; ++i) {
        // A missing ";" (index -1) and an empty field (";" right at start) both fail here:
        // "1;Capgrab;;x;2;" stops at the third field.
        const qsizetype end = line.indexOf(QLatin1Char(';'), start);
        if (end <= start)
            return false;
        // A field of only spaces is not empty and passes; it becomes empty only when trimmed
        // later.
        fields->append(line.mid(start, end - start));
        start = end + 1;
    }
    return true;
}

int LeadingNumber(const QString& field) { return NumberText::ParseInt(field.trimmed().toStdString()); }

}  // namespace

std::vector<StartupProfileRow> ReadStartupProfileRows(const QString& path)
{
    std::vector<StartupProfileRow> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // Trailing CR and LF are stripped from the raw bytes before GBK decoding, so both
        // line-ending styles read alike.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = QString::fromStdString(TextCodec::GbkToUtf8(bytes.toStdString()));
        QStringList fields;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || !SplitFields(line, kRequiredFields, &fields))
            continue;
        // The fourth field is required but not stored; anything after the fifth ";" is ignored.
        rows.push_back({LeadingNumber(fields[0]), fields[1].trimmed(), fields[2].trimmed(), LeadingNumber(fields[4])});
    }
    return rows;
}
