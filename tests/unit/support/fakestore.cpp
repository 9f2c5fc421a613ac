#include "fakestore.h"

#include <QDateTime>

#include "items/abstractbucket.h"
#include "items/driver.h"

QByteArray httpAnswer(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& extra)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extra
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const int colon = int(line.indexOf(':'));
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QSharedPointer<AbstractBucket> loopbackBucket(int port, const QString& name, AbstractAccount::Provider provider)
{
    QSharedPointer<AbstractAccount> account = Driver::createAccount(provider, Id());
    account->setEndpoint(Driver::createEndpoint(QStringLiteral("127.0.0.1"), AbstractFS::S3FileSystem));
    account->setRequestStyle(BrindleLib::RequestStylePath);
    account->setProtocol(BrindleLib::ProtocolHttp);
    account->setExplicitPort(port);
    account->setAccessKey("AKIAIOSFODNN7EXAMPLE");
    account->setSecretKey("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
    return Driver::createBucketItem(name, QDateTime(), account);
}

FakeStore::FakeStore(QList<QByteArray> answers)
    : m_answers(std::move(answers)), m_server([this](QTcpSocket* s, QByteArray& in) { serve(s, in); })
{
}

void FakeStore::serve(QTcpSocket* socket, QByteArray& in)
{
    for (;;) {
        if (m_waiting > 0) {
            if (in.size() < m_waiting)
                return;
            bodies << in.left(m_waiting);
            in.remove(0, m_waiting);
            m_waiting = 0;
            reply(socket);
            continue;
        }
        QByteArray head;
        QByteArray body;
        if (!ScriptedServer::takeRequest(in, &head, &body))
            return;
        heads << head;
        requests << head.left(head.indexOf(" HTTP/1.1"));
        m_headRequest = head.startsWith("HEAD");
        if (headerValue(head, "Expect") == "100-continue") {
            m_waiting = headerValue(head, "Content-Length").toLongLong();
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            if (m_waiting > 0)
                continue;
        }
        bodies << body;
        reply(socket);
    }
}

void FakeStore::reply(QTcpSocket* socket)
{
    const QByteArray answer = m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.first();
    socket->write(m_headRequest ? answer.left(answer.indexOf("\r\n\r\n") + 4) : answer);
}
