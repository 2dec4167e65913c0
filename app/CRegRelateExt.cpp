// The project-file association's two files and the cache refresh.
#include "CRegRelateExt.h"

#include "AppGlobals.h"
#include "ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace {

// The type name that RegisterExtension stores in m_typeName, and that CheckRegistered stores once
// the association holds.
constexpr char kTypeName[] = "Wobn File";
// How long RunCacheTool waits for one cache tool, in milliseconds, before it logs the run as
// failed.
constexpr int kToolWaitMs = 10000;

// Writes `content` unless the file holds it already; nullopt on failure, else whether it wrote.
std::optional<bool> WriteIfDifferent(const QString& path, const QByteArray& content)
{
    QFile current(path);
    // Equal bytes mean nothing is written and the caller skips the cache refresh. A file that
    // cannot be opened counts as different.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return false;
    current.close();
    // Parent folders such as mime/packages may not exist yet for a new user. mkpath creates them
    // all, and it also returns true when they already exist.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return std::nullopt;
    // ReplaceFile gets the path in the file system's encoding together with the byte count. A
    // false result becomes nullopt.
    if (!ReplaceFile(QFile::encodeName(path).toStdString(), content.constData(), static_cast<std::size_t>(content.size())))
        return std::nullopt;
    return true;
}

void RunCacheTool(const char* tool, const QString& folder)
{
    // The tool is looked up on PATH and started directly, with the folder as its one argument, so
    // no shell parses the folder name.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) {
        qDebug("association: %s not found", tool);
        return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The tool's normal output is discarded, while its error output goes to this process's stderr.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    // A tool that runs past kToolWaitMs or exits nonzero is only logged, and the caller carries on
    // as if it had succeeded.
    if (!process.waitForFinished(kToolWaitMs) || process.exitCode() != 0)
        qDebug("association: %s %s failed", tool, qPrintable(folder));
}

QByteArray MimeXml(const QString& extension)
{
    // %3 is the HTML-escaped extension, so ".ext" becomes the glob "*.ext" that is matched against
    // file names.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <glob pattern=\"*%3\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(QLatin1String(CRegRelateExt::kMimeType), QLatin1String(CRegRelateExt::kDescription),
             extension.toHtmlEscaped())
        .toUtf8();
}

// A desktop-entry string value: backslash, and the control characters that would break the line.
QString EntryString(const QString& text)
{
    QString out;
    // Only backslash and tab are rewritten: "a\b" becomes "a\\b" and a tab becomes "\t". Every
    // other character is copied as it is.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

}  // namespace

CRegRelateExt::CRegRelateExt() = default;

// Nothing is written here. The constructor only checks whether the existing files already point at
// `program`.
CRegRelateExt::CRegRelateExt(const QString& extension, const QString& program) : m_program(program)
{
    CheckRegistered(extension);
}

CRegRelateExt::~CRegRelateExt() = default;

QString CRegRelateExt::DataHome()
{
    const QString given = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base-directory rules require. cleanPath
    // drops a trailing slash, so "/data/" gives "/data".
    if (!given.isEmpty() && QDir::isAbsolutePath(given))
        return QDir::cleanPath(given);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString CRegRelateExt::MimeFilePath() { return DataHome() + QStringLiteral("/mime/packages/quelmark-wobn.xml"); }

QString CRegRelateExt::DesktopFilePath() { return DataHome() + QStringLiteral("/applications/quelmark-wobn.desktop"); }

QString CRegRelateExt::QuotedExecProgram(const QString& program)
{
    // the name must come back from the file system's bytes unchanged, on one line
    const QByteArray bytes = QFile::encodeName(program);
    // The round trip through encodeName and decodeName rejects names that the local 8-bit encoding
    // cannot hold. U+FFFD marks a name that was already decoded with loss.
    if (program.isEmpty() || QFile::decodeName(bytes) != program || program.contains(QLatin1Char('\n')) ||
        program.contains(QLatin1Char('\r')) || program.contains(QChar(0xFFFD)) ||
        program.contains(QLatin1Char('%')))
        return QString();  // GLib takes neither "%%" nor "%" in the program of an Exec line
    QString quoted = QStringLiteral("\"");
    // Inside double quotes these four characters still mean something to the Exec parser, so each
    // one gets a backslash: /opt/a$b becomes "/opt/a\$b".
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The second escaping doubles that backslash, so the file holds "/opt/a\\$b". The
    // desktop-entry reader turns this back into "/opt/a\$b" before the Exec parser sees it.
    return EntryString(quoted);
}

bool CRegRelateExt::RegisterExtension(const QString& extension, const QString& program, const QString& icon)
{
    const QString exec = QuotedExecProgram(program);
    // An empty program already gives an empty exec. An icon with a line break would end the Icon
    // key early.
    if (extension.isEmpty() || exec.isEmpty() || icon.contains(QLatin1Char('\n'))) {
        qDebug("association: %s cannot be named in a desktop entry", qPrintable(program));
        return false;
    }
    // The program is remembered before any write, so it stays set even when the writes below fail.
    m_program = program;
    m_typeName = QString::fromLatin1(kTypeName);
    // the program's name as the settings give it (AppName is read before the association)
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=%3 %f\n")
                        .arg(EntryString(AppName), QLatin1String(kDescription), exec);
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=%1\n").arg(EntryString(icon));
    entry += QStringLiteral("MimeType=%1;\nNoDisplay=true\nTerminal=false\n").arg(QLatin1String(kMimeType));

    // Both writes are tried before either result is checked, so a failure in one still lets the
    // other file be written.
    const std::optional<bool> mime = WriteIfDifferent(MimeFilePath(), MimeXml(extension));
    const std::optional<bool> desktop = WriteIfDifferent(DesktopFilePath(), entry.toUtf8());
    if (!mime || !desktop) {
        qDebug("association: cannot write under %s", qPrintable(DataHome()));
        return false;
    }
    // without the first gio sees octet-stream; without the second it finds no handler
    if (*mime || !QFileInfo::exists(DataHome() + QStringLiteral("/mime/mime.cache")))
        RunCacheTool("update-mime-database", DataHome() + QStringLiteral("/mime"));
    // Each cache is rebuilt when its file changed or its cache file is missing. Otherwise it is
    // left alone, which avoids a tool run on every start.
    if (*desktop || !QFileInfo::exists(DataHome() + QStringLiteral("/applications/mimeinfo.cache")))
        RunCacheTool("update-desktop-database", DataHome() + QStringLiteral("/applications"));
    // Set only after both files are in place. The cache tools' results do not affect it.
    m_registered = true;
    return true;
}

bool CRegRelateExt::UnregisterExtension(const QString& extension)
{
    // Beyond this emptiness test the extension is not used: the two fixed file names are removed
    // whatever it is.
    if (extension.isEmpty())
        return false;
    const bool mime = QFile::remove(MimeFilePath());
    const bool desktop = QFile::remove(DesktopFilePath());
    // A cache is refreshed only for a file that was actually there and removed.
    if (mime)
        RunCacheTool("update-mime-database", DataHome() + QStringLiteral("/mime"));
    if (desktop)
        RunCacheTool("update-desktop-database", DataHome() + QStringLiteral("/applications"));
    return mime || desktop;
}

bool CRegRelateExt::CheckRegistered(const QString& extension)
{
    // Cleared first, so every early return below leaves the object reporting no association.
    m_registered = false;
    if (m_program.isEmpty() || extension.isEmpty())
        return false;
    QFile mime(MimeFilePath());
    QFile desktop(DesktopFilePath());
    if (!mime.open(QIODevice::ReadOnly) || !desktop.open(QIODevice::ReadOnly))
        return false;
    const QString entry = QString::fromUtf8(desktop.readAll());
    // Both tests are substring searches. The MIME file must hold "*" plus the extension, and the
    // desktop entry must hold "Exec=" followed by the quoted program, exactly as RegisterExtension
    // writes them.
    m_registered = mime.readAll().contains(("*" + extension).toUtf8()) &&
                   entry.contains(QStringLiteral("Exec=") + QuotedExecProgram(m_program));
    if (m_registered)
        m_typeName = QString::fromLatin1(kTypeName);
    return m_registered;
}
