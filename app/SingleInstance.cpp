// The lock file and the activation socket.
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr char kActivateRequest[] = "activate\n";
constexpr char kActivateReply[] = "ok\n";
}  // namespace

SingleInstance::SingleInstance(QString key, QString folder) : m_key(std::move(key)), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/quelmark-%1").arg(::getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own;
}

QString SingleInstance::LockPath() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".lock"); }

QString SingleInstance::SocketPath() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".socket"); }

SingleInstance::Start SingleInstance::Check(std::chrono::milliseconds timeout)
{
    m_lock = std::make_unique<QLockFile>(LockPath());
    m_lock->setStaleLockTime(0);  // a lock whose process is gone is stale, however young
    if (m_lock->tryLock(0)) {
        m_holdsLock = true;
        return Start::First;
    }
    m_lock.reset();
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    const int ms = static_cast<int>(timeout.count());
    if (!socket.waitForConnected(ms))
        return Start::Further;  // the holder has no main window yet
    socket.write(kActivateRequest);
    if (socket.waitForBytesWritten(ms))
        socket.waitForReadyRead(ms);  // the reply only confirms; the request has been made
    return Start::Activated;
}

bool SingleInstance::Listen()
{
    if (!m_holdsLock || m_server)
        return m_server != nullptr;
    QLocalServer::removeServer(SocketPath());  // left by a crashed instance; we hold the lock
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(SocketPath())) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kActivateRequest) {
                emit ActivationRequested();
                socket->write(kActivateReply);
            }
            socket->disconnectFromServer();
        });
    }
}
