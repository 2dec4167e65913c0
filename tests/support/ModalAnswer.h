// Answering modal dialogs in a GUI test: each dialog that opens is handed to a routine.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

/// While it lives, every modal dialog that opens is passed to `answer` once its own event loop
/// runs; the routine sets it up and accepts or rejects it. Counts the dialogs it answered.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QDialog*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            ++m_answered;
            m_answer(dialog);
            if (dialog->isVisible())
                dialog->reject();  // a routine that left it open must not hang the test
            m_last = nullptr;
        });
        m_timer.start();
    }
    int Answered() const { return m_answered; }

    static void Accept(QDialog* dialog) { dialog->accept(); }
    static void Reject(QDialog* dialog) { dialog->reject(); }

private:
    std::function<void(QDialog*)> m_answer;
    QTimer m_timer;
    QDialog* m_last = nullptr;
    int m_answered = 0;
};
