// One running instance per user and display: a held file lock marks it, a local socket lets a later start raise it.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

/// Thread: GUI. The lock is an flock on an open file, held as long as this object (the process's
/// life in the program), so no lock outlives its process; the holder listens from `Check` on.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      ///< no other instance: this one holds the lock and listens (or, when the lock
                    ///< file cannot be opened at all, goes on without either)
        Activated,  ///< the running instance was asked to come to the front; this one ends
        NoAnswer,   ///< the lock is held but the holder never answered: this one ends with an error
    };

    /// `key` names the lock and the socket (see `InstanceKey`); `folder` is where both live, a
    /// per-user folder (the runtime folder by default).
    explicit SingleInstance(QString key, QString folder = DefaultFolder());
    ~SingleInstance() override;

    /// Takes the lock and listens at once; or, when another process holds it, connects to the
    /// holder, retrying for up to `patience`, and asks it to come to the front.
    Start Check(std::chrono::milliseconds patience = std::chrono::seconds(10));
    bool IsListening() const { return m_server != nullptr; }

    QString LockPath() const;
    QString SocketPath() const;
    /// The per-user runtime folder ($XDG_RUNTIME_DIR), or a per-user folder under the temp folder.
    static QString DefaultFolder();
    /// `program` and the display (WAYLAND_DISPLAY, else DISPLAY), as a file name: each desktop
    /// has its own instance.
    static QString InstanceKey(const QString& program);

signals:
    /// A later start asked this instance to restore and raise its main window.
    void ActivationRequested();

private:
    bool Listen();
    bool AskHolder(std::chrono::milliseconds patience);
    void OnNewConnection();

    QString m_key;
    QString m_folder;
    int m_lockFd = -1;                 // open, and flocked, while this instance holds the lock
    QLocalServer* m_server = nullptr;  // child of this
};
