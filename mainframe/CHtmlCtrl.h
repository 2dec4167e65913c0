// An HTML view that stands in a dialog's place of a placeholder and passes "app:" links to the program.
#pragma once

#include <QTextBrowser>

class QUrl;

/// A link whose address begins with "app:" (any case) calls OnAppCmd with the rest and does not
/// navigate; any other link navigates. Thread: GUI.
class CHtmlCtrl : public QTextBrowser {
    Q_OBJECT
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    /// Takes the place and id (object name) of the placeholder child `id` of `parent`, which is
    /// deleted; false when there is none.
    static CHtmlCtrl* CreateFromStatic(const QString& id, QWidget* parent);

    /// What an "app:" link asks for; empty here, for the window that uses the view.
    virtual void OnAppCmd(const QString& command);

private:
    void OnBeforeNavigate(const QUrl& url);
};
