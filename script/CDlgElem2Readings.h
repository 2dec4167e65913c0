// The reading picker: every reading of the active sight's measuring elements as "element.tag".
#pragma once

#include "ScriptPageHost.h"

#include <QDialog>
#include <QString>

#include <vector>

class QListWidget;
class QListWidgetItem;

/// Dialog "二次元读数". Lists the readings of the measuring elements among `objects` (read once,
/// here), sorted; OK with a selection or a double click picks one into m_strReading and accepts,
/// OK without one does nothing. The list is named "readings". Thread: GUI.
class CDlgElem2Readings : public QDialog {
    Q_OBJECT
public:
    explicit CDlgElem2Readings(const std::vector<ScriptCanvasObject>& objects, QWidget* parent = nullptr);
    ~CDlgElem2Readings() override;

    QString m_strReading;

    QListWidget* List() const { return m_list; }
    /// Button 1 "确定" (and a double click in the list).
    void OnConfirm();

private:
    void FillReadings(const std::vector<ScriptCanvasObject>& objects);

    QListWidget* m_list = nullptr;
};
