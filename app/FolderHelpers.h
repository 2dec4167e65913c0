// Where inspection images and records go, and deleting, measuring and copying the files of a folder.
#pragma once

#include <QString>

class QIODevice;

/// [COMMON] log_image_path: empty or exactly "logimg" (case-sensitive) is AppFolder + "/logimg";
/// any other value is the folder itself. Not created here. Thread: any.
QString GetLogImageFolder();
/// [MVOP] record_path by the same rule with "records".
QString GetRecordFolder();
/// [COMMON] log_image_format: 0 "jpg", 1 "bmp", 2 "png", 3 "tif", any other value "bmp".
QString GetLogImageExtension();

/// Windows wildcard matching of one file name: "*" any run, "?" one character, and a pattern
/// ending in ".*" also matches a name without a dot ("*.*" matches every name). Case-sensitive.
bool MatchesFilePattern(const QString& fileName, const QString& pattern);

/// Deletes every file (never a folder) matching folder + "/" + pattern; with an empty pattern
/// `folder` is itself the whole pattern ("<dir>/fj*.jpg"). Single failures are skipped.
/// Returns the number deleted. Thread: any.
int DeleteFiles(const QString& folder, const QString& pattern);
/// Deletes every file directly in the folder whose name contains `part` (every file for an empty
/// part). Returns the number deleted.
int DeleteFilesContaining(const QString& folder, const QString& part);
/// The text after the last separator ("/" or "\\"); the whole path when it has none or when its
/// only separator is the first character.
QString FileNameOfPath(const QString& path);
/// The sizes of the files directly in the folder (sub-folders and unreadable files count 0),
/// divided by 10^9.
double GetFolderSizeGB(const QString& folder);
/// Copies every file of `source` named prefix + "*." + GetLogImageExtension() into `target`
/// under its own name, replacing what is there, each through a temporary name and a rename.
/// Returns the number copied; 0 when `target` is `source` itself.
int CopyLogImages(const QString& source, const QString& target, const QString& prefix);

bool IsExistingFile(const QString& path);  ///< an existing file (not a folder)
bool IsDirectory(const QString& path);     ///< an existing folder

/// Appends every line of the text file to `out`, each followed by " \n", bytes unchanged. The text
/// file is opened read-only. False, and nothing appended, when it cannot be opened.
bool AppendTextFile(QIODevice& out, const QString& textFilePath);
