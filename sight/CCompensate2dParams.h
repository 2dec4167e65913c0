// A sight's position-compensation record: how it locates the part and what the last cycle found.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CCaliber;
class ZkStream;

/// Set up by the compensation dialog and the sight body; resolved at run start; its results are
/// overwritten by every cycle. The resolved pointers are borrowed from the sight's tool list and
/// dropped when a tool leaves it. Thread: whoever runs the inspection cycle (one at a time).
struct CCompensate2dParams {
    int mode = 0;          ///< 0 none, 1 two marks, 2 one tool
    QString note;          ///< stored with the record; nothing reads it
    int rotation = 0;      ///< 1: compensate the turn too
    QString mark1Name;
    QString mark2Name;
    QStringList toolNames;  ///< tools to move
    int alignImage = 0;    ///< 1: move and turn the image instead of the tools
    double referenceX = 0.0, referenceY = 0.0;
    double referenceAngle = 0.0;  ///< degrees, in the sense of zkGetNormalAngle
    CCaliber* mark1 = nullptr;
    CCaliber* mark2 = nullptr;
    std::vector<CCaliber*> toolsToMove;
    int referenceLearned = 0;
    double dx = 0.0, dy = 0.0;          ///< found position minus reference
    double centreX = 0.0, centreY = 0.0;  ///< centre of the turn
    double dAngle = 0.0;                ///< turn to compensate, degrees

    /// Mode, flags, reference and results to 0, resolved tools forgotten; note and names stay.
    void Reset()
    {
        mode = rotation = alignImage = referenceLearned = 0;
        referenceX = referenceY = referenceAngle = 0.0;
        dx = dy = centreX = centreY = dAngle = 0.0;
        toolNames.clear();
        ClearResolved();
    }
    void ClearResolved()
    {
        mark1 = mark2 = nullptr;
        toolsToMove.clear();
    }
    bool IsReferenceLearned() const { return referenceLearned != 0; }

    /// Writes the stored fields: mode, align-image, reference-learned, the reference as a
    /// 16-byte block (x, y: little-endian doubles), reference angle, note, rotation, MARK1,
    /// MARK2, the tool-name count and the names. Fails (0) on a text longer than
    /// `kMaxCompensationTextBytes`.
    int Write(ZkStream* stream) const;
    /// Reads what `Write` wrote. Reference-learned, the reference and its angle go straight into
    /// the record; note, mode, rotation, MARK names and align-image only once all of these were
    /// read. A non-finite number, a negative count or a text over the limit fails (0); a failure
    /// part way leaves what was read so far.
    int Read(ZkStream* stream);
    /// Drops a tool that leaves the sight from everything resolved.
    void Forget(const void* tool)
    {
        if (mark1 == tool)
            mark1 = nullptr;
        if (mark2 == tool)
            mark2 = nullptr;
        for (auto it = toolsToMove.begin(); it != toolsToMove.end();)
            it = *it == tool ? toolsToMove.erase(it) : it + 1;
    }
};
