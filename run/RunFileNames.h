// The names of the files a run writes, so the purges at run start take those and nothing else.
#pragma once

#include <QString>

enum class RunFileKind {
    InspectionImage,  ///< "<sight>_<14 digits>_<n>.<ext>" in the inspection-image folder
    TempFile,         ///< "__<sight>_<tick>.bm_" or ".tx_" in the tmp folder
    RecordFile,       ///< "dat<14 digits>.txt" or "dat<14 digits>_<n>.txt" in the record folder
};

/// Whether a bare file name is one of the run's files of that kind for that sight (the sight is
/// not used for record files). Names compare exactly.
bool MatchesRunFileName(RunFileKind kind, const QString& fileName, const QString& sight = QString());
/// Deletes the files directly in `folder` that match; the number deleted.
int PurgeRunFiles(const QString& folder, RunFileKind kind, const QString& sight = QString());
