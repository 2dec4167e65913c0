// Names of a sight's temporary images in the tmp folder, and clearing the program's own temporary files.
#pragma once

#include <QString>

#include <cstdint>

/// AppFolder + "/tmp/__<sight>_<tick>.bm_", the tick printed as a signed 32-bit number (a tick
/// above 2147483647 is written negative). Thread: any.
QString FormatTempImagePath(const QString& sightName, std::uint32_t tick);
/// Names a new temporary image with the current tick and returns the tick; two calls in the same
/// millisecond give the same name. `sightName` must not be empty.
std::uint32_t MakeTempImagePath(const QString& sightName, QString* path);
/// AppFolder + "/tmp/__<sight>_*.*": every temporary file of the sight (a pattern for DeleteFiles).
QString TempFilePattern(const QString& sightName);
/// AppFolder + "/tmp/__<sight>_*.bm_": the sight's temporary images.
QString TempImagePattern(const QString& sightName);
/// The tick in a temporary image's name: the text after the last "_" of the name without its last
/// four characters, read as a number and taken modulo 2^32 (so "-1" gives 4294967295).
std::uint32_t TickOfTempImage(const QString& path);

/// The file that marks a tmp folder as the program's own: the program writes it when it creates
/// the folder, and the build's staging writes it into the staged one.
inline constexpr char kTempFolderMarker[] = ".quelmark-tmp";

/// True for the names start-up may delete from a tmp folder: thumbnails "__*_*.bm_" and their
/// ".tx_" side files, "zol_clipboard.bmp", "share_clip_board.bm_", "zolprocscri.tmp",
/// "Mockgrab<tick>.bmp", and, only in a marked folder, the mail pictures "fj<tick>.jpg". A
/// "<sight name>.bmp" never: the program overwrites its own when it saves a sight's frame, and
/// the name is any user's picture.
bool IsProgramTempFileName(const QString& fileName, bool markedFolder);
/// Creates `folder` with its marker when it does not exist. False when it cannot be made.
bool CreateTempFolder(const QString& folder);
/// Deletes the program's own temporary files directly in `folder`: sub-folders, links and every
/// other file stay, and nothing happens when `folder` is itself a symbolic link, since with the
/// current-directory fallback the folder may be the user's. Returns the number deleted. Thread: GUI.
int DeleteProgramTempFiles(const QString& folder);
/// The program's own folders under its program folder ("" for the folder itself), where the
/// files it saves live (plorin.ini, appvars.zoldb, devices/custscomm.ptcl, cameras/ipcam.regdb).
inline constexpr const char* kProgramSaveFolders[] = {"", "tmp", "devices", "cameras"};
/// Deletes, in each of those folders, the save copies ".<name>.qm-tmp-XXXXXX" that interrupted
/// saves left, and the older copies "<name>.XXXXXX" (IsOldSaveCopyName: "plorin.ini.backup" stays);
/// a copy a running save holds is never taken. Beside a user's file a copy goes only at the next
/// save of that file. Call only while holding the instance lock. Returns the number deleted.
int DeleteStaleProgramSaveCopies(const QString& appFolder);
