// Learning a sight's compensation reference from its current frame and storing the set-up.
#pragma once

#include "ZkImage.h"

#include <QString>
#include <QStringList>

class CSightView;

/// What the compensation dialog offers: mode 0 none, 1 two marks, 2 one locating tool.
struct CompensationChoice {
    int mode = 0;
    QString mark1;  ///< empty: none chosen
    QString mark2;
    bool noRotation = false;
    bool alignImage = false;
    QStringList toolsToMove;
};

/// Learns the reference pose on `frame`: mode 1 the MARK1 pattern's centre (and, with rotation,
/// the direction MARK1 to MARK2, which must lie 1 pixel apart or more), mode 2 the first blob's box
/// centre and angle (kinds 358, 359) or the pattern's centre (616). Stores it in the sight's
/// record with the learned flag on success; mode 0 keeps the old reference. False, nothing
/// changed, on failure; `message` then holds the specific text or stays empty. Thread: GUI.
bool ComputeCompensationReference(CSightView& sight, const CompensationChoice& choice, ZkImage frame, QString* message);
/// The reference, then the choice into the record (mode, flags, names, tools in the given
/// order). False, record unchanged, when the reference fails.
bool StoreCompensation(CSightView& sight, const CompensationChoice& choice, ZkImage frame, QString* message);
