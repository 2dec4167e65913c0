// The instance lock (flock) and the activation socket.
#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr char kActivateRequest[] = "activate\n";
constexpr char kActivateReply[] = "ok\n";
constexpr int kRetryMs = 100;  // between connection attempts while the holder is still starting
}  // namespace

SingleInstance::SingleInstance(QString key, QString folder) : m_key(std::move(key)), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(SocketPath());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);  // releases the flock
}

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

QString SingleInstance::InstanceKey(const QString& program)
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    QString key = program.isEmpty() ? QStringLiteral("quelmark") : program;
    if (!display.isEmpty())
        key += QLatin1Char('-') + display;
    for (QChar& c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');  // "/" or ":" of a display name never reach the path
    }
    return key;
}

QString SingleInstance::LockPath() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".lock"); }

QString SingleInstance::SocketPath() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".socket"); }

SingleInstance::Start SingleInstance::Check(std::chrono::milliseconds patience)
{
    if (m_lockFd < 0) {
        const int fd = ::open(QFile::encodeName(LockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            // no lock can be taken here at all (a folder that is not ours or not writable): nobody
            // else can hold it either, so this start goes on alone and without a listener
            qWarning("single instance: cannot open %s; starting without the instance check", qPrintable(LockPath()));
            return Start::First;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            m_lockFd = fd;
        else
            ::close(fd);
    }
    if (m_lockFd >= 0) {
        // answer at once, before the main window exists: a later start must never find the lock
        // held and nobody listening for long
        if (!Listen())
            qWarning("single instance: cannot listen on %s", qPrintable(SocketPath()));
        return Start::First;
    }
    return AskHolder(patience) ? Start::Activated : Start::NoAnswer;
}

bool SingleInstance::AskHolder(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    const auto left = [&deadline] { return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)); };
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(std::min(left(), 1000))) {
            // the holder answers once its event loop runs; it has until the deadline to do so
            socket.write(kActivateRequest);
            return socket.waitForBytesWritten(left()) && socket.waitForReadyRead(left());
        }
        QThread::msleep(static_cast<unsigned long>(std::min(left(), kRetryMs)));  // no listener yet
    }
    return false;
}

bool SingleInstance::Listen()
{
    if (m_lockFd < 0 || m_server)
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
