// The SMTP peer of the mail tests (aiosmtpd on 127.0.0.1) and the test certificates it serves.
#pragma once

#include "ChildProcess.h"
#include "LoopbackListener.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

/// A CA, a server certificate for 127.0.0.1 signed by it, and a second CA that signed nothing;
/// made once per test program with openssl.
struct TestCertificates {
    std::string folder;
    std::string ca() const { return folder + "/ca.pem"; }
    std::string otherCa() const { return folder + "/other-ca.pem"; }
    std::string cert() const { return folder + "/server.pem"; }
    std::string key() const { return folder + "/server.key"; }

    static const TestCertificates& Get()
    {
        static const TestCertificates certificates = Make();
        return certificates;
    }

private:
    static TestCertificates Make()
    {
        char pattern[] = "/tmp/quel-certs-XXXXXX";
        TestCertificates c{mkdtemp(pattern)};
        const std::string d = c.folder;
        const std::string quiet = " >/dev/null 2>&1";
        const std::string script =
            "cd " + d + " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=quel-test-ca -keyout ca.key -out ca.pem" + quiet +
            " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=quel-other-ca -keyout other.key -out other-ca.pem" + quiet +
            " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.csr" + quiet +
            " && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > ext.cnf" +
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out server.pem" + quiet;
        if (std::system(script.c_str()) != 0)
            c.folder.clear();
        static const std::string removal = "rm -rf " + d;
        std::atexit([] { (void)std::system(removal.c_str()); });
        return c;
    }
};

/// One peer process; its output lines are JSON records (auth and mail) after "READY".
class SmtpPeer {
public:
    explicit SmtpPeer(const std::string& mode)
    {
        const int listener = OpenLoopbackListener(m_port);
        close(listener);  // the peer binds the port the system just handed out
        const TestCertificates& c = TestCertificates::Get();
        m_process = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", std::string(QUEL_SOURCE_DIR) + "/tests/platform/smtp_peer.py", mode, std::to_string(m_port),
            c.cert(), c.key()});
        m_ready = m_process->Started() && m_process->Output("READY").find("READY") != std::string::npos;
    }
    bool Ready() const { return m_ready; }
    int Port() const { return m_port; }
    /// The records printed so far, reading until one has `key` or `limit` passed.
    std::vector<QJsonObject> Records(const char* key, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const std::string marker = std::string("\"") + key + "\"";
        std::string text = m_process->Output(marker, limit);
        // a record may arrive in pieces: wait for the end of the line that holds the key
        for (int i = 0; i < 100 && text.find(marker) != std::string::npos &&
                        text.find('\n', text.rfind(marker)) == std::string::npos;
             ++i)
            text = m_process->Output("\x01", std::chrono::milliseconds(20));
        std::vector<QJsonObject> records;
        for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
            if (doc.isObject())
                records.push_back(doc.object());
        }
        return records;
    }

private:
    int m_port = 0;
    bool m_ready = false;
    std::unique_ptr<ChildProcess> m_process;
};
