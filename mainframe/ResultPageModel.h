// What one result page shows for its inspection task type: status text and colour, values and labels.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CAppVarsManager;

/// One row of a result page: its caption and the value text (ints "%d", reals "%.15g" in the C
/// locale, texts as they are).
struct ResultPageField {
    QString caption;
    QString value;
};

/// The state of the result page of one task type (0 generic, 1 quality, 2 piece count, 3 measure,
/// 4 classification, 5 alignment). Values come from a store of the page's category as text and
/// are read with atoi/atof rules. Thread: GUI.
class ResultPageModel {
public:
    explicit ResultPageModel(int taskType);

    int TaskType() const { return m_type; }
    /// The status text of a page that was just made (the piece-count page sets none).
    void InitDialog();
    void ShowInspecting();
    /// `vars` must be of the page's category.
    void UpdateResult(int count, const CAppVarsManager& vars);
    void UndoResult(const CAppVarsManager& vars);
    void ShowIdle();
    void ShowStandby();
    /// The labels that name variables take their display names from an open store of the
    /// page's category; the generic and quality pages have none.
    void ApplyFieldNames(const CAppVarsManager& vars);
    /// Opens a private store on `varsPath` for the page's category and applies its names; false
    /// (labels unchanged) when it cannot be opened.
    bool ReloadFieldNames(const std::string& varsPath);

    /// The label's configured text colour (a COLORREF, 0x00BBGGRR), set by the appearance.
    void SetConfiguredTextColour(std::uint32_t colour);
    std::uint32_t TextColour() const { return m_textColour; }
    bool HasStatus() const { return m_hasStatus; }
    QString Status() const { return m_status; }
    std::vector<ResultPageField> Fields() const;
    int InspectionCount() const;

private:
    struct Value {
        QString caption;
        std::string variable;  ///< names its label when not empty (index 0)
        enum Kind { Int, Real, Text } kind = Int;
        int intValue = 0;
        double realValue = 0.0;
        QString text;
    };
    void SetStatus(const QString& status);
    void ResetValues(bool inspecting);
    Value& At(int row) { return m_values[static_cast<std::size_t>(row)]; }
    int CountRow() const;

    int m_type;
    bool m_hasStatus = false;
    QString m_status;
    std::uint32_t m_textColour = 0;
    std::uint32_t m_savedColour = 0xFF0000;
    std::vector<Value> m_values;  // display rows, top to bottom
};
