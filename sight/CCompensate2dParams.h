// The position-compensation record of a sight: locating tools, the reference and the last result.
#pragma once

#include <string>
#include <vector>

class CCaliber;
class ZkStream;

/// One per sight. The set-up fills mode, names, flags and the reference; run start resolves the
/// names to tools (not owned); each cycle writes the results. Thread: the UI thread, or the run
/// worker during a run (the UI does not edit it then).
class CCompensate2dParams {
public:
    /// Every number 0, both lists empty, no resolved tools.
    CCompensate2dParams() = default;

    /// Mode, rotation, align-image, reference-learned, the reference and every result back to 0;
    /// both resolved tools forgotten and both lists emptied. The note and the MARK names stay.
    void Reset();
    /// Forgets both resolved tools and empties the tools to move.
    void ClearResolved();
    bool IsReferenceLearned() const { return m_referenceLearned != 0; }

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

    int m_mode = 0;  ///< 0 none, 1 two marks, 2 one tool
    std::string m_note;
    int m_rotation = 0;
    std::string m_mark1Name;
    std::string m_mark2Name;
    std::vector<std::string> m_toolNames;
    int m_alignImage = 0;
    double m_referenceX = 0.0;
    double m_referenceY = 0.0;
    double m_referenceAngle = 0.0;
    CCaliber* m_mark1 = nullptr;  ///< resolved at run start; not owned
    CCaliber* m_mark2 = nullptr;
    std::vector<CCaliber*> m_toolsToMove;
    int m_referenceLearned = 0;
    double m_dx = 0.0;
    double m_dy = 0.0;
    double m_centerX = 0.0;
    double m_centerY = 0.0;
    double m_dAngle = 0.0;
};
