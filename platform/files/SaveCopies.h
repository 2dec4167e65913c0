// The temporary copies a whole-file save writes beside its target, and the clean-up of those that
// an interrupted save left.
#pragma once

#include <string>

/// Creates the copy a save of `target` writes before it renames it over the target:
/// "<folder>/.<name>.qm-tmp-XXXXXX" (mkostemp: mode 0600, close-on-exec), a form only this program
/// makes. The copy is locked (flock) for as long as the descriptor stays open, so a clean-up never
/// takes a copy that a save is still writing. The descriptor, or -1 with errno. Thread: any.
int CreateSaveCopy(const std::string& target, std::string* copyName);

/// True for a save copy's file name (no folder): "." + `targetName` + ".qm-tmp-" + six letters or
/// digits; with an empty `targetName`, a save copy of any target.
bool IsSaveCopyName(const std::string& fileName, const std::string& targetName = std::string());

/// True for the older form "<name>.XXXXXX" that earlier saves left: a name, a dot and six letters
/// or digits that are not a word ("a1B2c3", "000000"; never "backup" or "BACKUP"). Cleaned only in
/// the program's own folders, never beside a user's file, where it may be anybody's name.
bool IsOldSaveCopyName(const std::string& fileName);

/// Deletes the stale save copies of `target` beside it: regular files of exactly that form, not
/// locked by a save in progress. Every save of a file calls it, so a copy that a killed save of a
/// user's file left goes at the next save of that file. The number deleted. Thread: any.
int DeleteStaleSaveCopies(const std::string& target);

/// Deletes, directly in `folder` (one of the program's own: never a link), every stale save copy
/// and every copy of the older form. The number deleted. Thread: any.
int DeleteStaleSaveCopiesIn(const std::string& folder);
