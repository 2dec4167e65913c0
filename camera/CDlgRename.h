// The rename dialog: a new name for an element of a sight, or for a sight itself.
#pragma once

#include <QDialog>

class CSightView;
class QLineEdit;

/// Rename type 0 checks the name against every element of the view; any other type against every
/// sight name (the renamed sight's own included). OK trims and lower-cases the name, refuses an
/// empty one silently, refuses an irregular name ("名称含不规范字符") or a taken one ("名称发生冲突")
/// with a message and cuts it to 24 characters; the result is `Name()`. Thread: GUI.
class CDlgRename : public QDialog {
    Q_OBJECT
public:
    /// `view` is borrowed and must not be null.
    CDlgRename(CSightView* view, int renameType, const QString& name, QWidget* parent = nullptr);
    ~CDlgRename() override;

    QString Name() const { return m_name; }
    QLineEdit* NameEdit() const { return m_edit; }
    void OnOK();

private:
    bool IsNameUsed(const QString& name) const;

    CSightView* m_view;
    int m_renameType;
    QString m_name;
    QLineEdit* m_edit = nullptr;
};
