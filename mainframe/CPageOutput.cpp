// The log page: its list over the line model.
#include "CPageOutput.h"

#include "COutputList.h"
#include "LogPageModel.h"

#include <QVBoxLayout>

CPageOutput::CPageOutput(QWidget* parent) : QWidget(parent)
{
    // The model is parented to the page, so the page owns it; the list only borrows it.
    m_lines = new LogPageModel(this);
    m_list = new COutputList(m_lines, this);
    m_list->setObjectName(QStringLiteral("logList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void CPageOutput::AddLine(int level, const QString& text)
{
    // Forwards to the model, which holds the lines; the list shows them through the model.
    m_lines->AddLine(level, text);
}
