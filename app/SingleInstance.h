// One running instance per user: a lock file marks it, a local socket lets a later start raise it.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

/// Thread: GUI. The lock lives as long as this object; the listener from Listen() on.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      ///< no other instance: this one holds the lock
        Activated,  ///< an earlier instance was asked to come to the front; this one should end
        Further,    ///< the lock is held but nobody listens yet (an instance still starting): go on
    };

    /// `key` names the lock and the socket (the executable's name); `folder` is where both live,
    /// a per-user folder (the runtime folder by default).
    explicit SingleInstance(QString key, QString folder = DefaultFolder());
    ~SingleInstance() override;

    /// Takes the lock, or asks the holder to come to the front, waiting at most `timeout`.
    Start Check(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    /// Starts answering later starts (call once the main window exists); false when the socket
    /// cannot be created, or when this instance does not hold the lock.
    bool Listen();

    QString LockPath() const;
    QString SocketPath() const;
    /// The per-user runtime folder ($XDG_RUNTIME_DIR), or a per-user folder under the temp folder.
    static QString DefaultFolder();

signals:
    /// A later start asked this instance to restore and raise its main window.
    void ActivationRequested();

private:
    void OnNewConnection();

    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    bool m_holdsLock = false;
    QLocalServer* m_server = nullptr;  // child of this
};
