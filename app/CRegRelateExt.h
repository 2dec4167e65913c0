// The project-file association of the desktop: a MIME type for the extension and a desktop entry
// that opens it with the program, per user under XDG_DATA_HOME.
#pragma once

#include <QString>

/// Writes and removes only its own two files, `mime/packages/quelmark-wobn.xml` and
/// `applications/quelmark-wobn.desktop` under the data folder, and only when they are missing or
/// different; then refreshes the two desktop caches (update-mime-database and
/// update-desktop-database, never through a shell). Nothing else is touched: no mimeapps.list, no
/// system folder. Failures are silent (a debug line). Thread: GUI.
class CRegRelateExt {
public:
    static constexpr const char* kMimeType = "application/x-wobn";
    static constexpr const char* kDescription = "XXX File";

    CRegRelateExt();
    /// The checking form: remembers the program and checks the association.
    CRegRelateExt(const QString& extension, const QString& program);
    virtual ~CRegRelateExt();

    /// Registers ".ext" (with its dot) to open with `program` (an absolute path) and shows `icon`
    /// (an absolute path). False when an argument is empty, the program's path cannot be named in
    /// a desktop entry (not UTF-8, a line break or a '%'), or a file could not be written.
    bool RegisterExtension(const QString& extension, const QString& program, const QString& icon = QString());
    /// Removes our two files; false when neither was there.
    bool UnregisterExtension(const QString& extension);
    /// True when our desktop entry opens the extension's type with the remembered program.
    bool CheckRegistered(const QString& extension);
    bool IsRegistered() const { return m_registered; }

    /// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    static QString DataHome();
    /// The Exec line's program: double-quoted with `"`, `` ` ``, `$` and `\` escaped, then escaped
    /// again as a desktop-entry string (`\` doubled). Empty when not representable.
    static QString QuotedExecProgram(const QString& program);
    static QString MimeFilePath();
    static QString DesktopFilePath();

private:
    bool m_registered = false;
    QString m_typeName;
    QString m_program;
};
