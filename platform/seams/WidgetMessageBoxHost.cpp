// Message boxes as QMessageBox.
#include "WidgetMessageBoxHost.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Maps the button set to Qt's standard buttons; a value outside the four cases falls through to a
// lone Ok.
QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// MsgIcon::Error shows Qt's Critical icon, and an unknown value shows no icon.
QMessageBox::Icon IconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// Runs the box modally, parented to the active window when there is one, and maps the pressed
// standard button back to an answer.
MsgAnswer WidgetMessageBoxHost::Ask(const MessageRequest& request)
{
    // An empty request caption takes the caption given to the constructor.
    QMessageBox box(IconOf(request.icon), request.caption.isEmpty() ? m_defaultCaption : request.caption,
                    request.text, ButtonsOf(request.buttons), QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: return DefaultAnswer(request.buttons);  // closed by the window manager
    }
}
