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

/// True for the names the program itself writes into its tmp folder: thumbnails "__*_*.bm_" and
/// their ".tx_" side files, "zol_clipboard.bmp", "share_clip_board.bm_", "zolprocscri.tmp",
/// "Mockgrab<tick>.bmp", "<sight name>.bmp" and the mail pictures "fj<tick>.jpg".
bool IsProgramTempFileName(const QString& fileName);
/// Deletes the program's own temporary files directly in `folder` (sub-folders and every other
/// file stay, since with the current-directory fallback the folder may hold the user's files).
/// Returns the number deleted. Thread: GUI.
int DeleteProgramTempFiles(const QString& folder);
