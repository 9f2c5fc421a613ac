#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include "cloud/multipartrequests.h"
#include "fakestore.h"
#include "items/abstractbucket.h"
#include "items/abstractcloudfile.h"
#include "items/driver.h"
#include "items/localfile.h"
#include "items/localfolder.h"
#include "shellrunner.h"
#include "sync/shellcopyfileoperation.h"
#include "temptree.h"

// Multipart uploads through a real Shell against a loopback store that plays
// initiate, parts, complete and abort, and fails on cue.
class TestMultipartUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Nine attempts with the real waits would take a minute.
    void initTestCase() { qputenv("QUORLE_RETRY_DELAY_SCALE", "0.01"); }
    void subResourcesAreSigned_data();
    void subResourcesAreSigned();
    void upload_data();
    void upload();
    void belowThresholdIsOnePut();
    void copyAbove5GiBGoesInRanges();
};

namespace {

const QByteArray global_uploadId = "2~up/load+id";
// Just above what one copy request may make.
const qint64 global_bigCopy = Q_INT64_C(5) * 1024 * 1024 * 1024 + 1;

struct Request
{
    QByteArray line;
    QByteArray head;
    QByteArray body;
};

// The store's script: failures[n] answers part n with a 500 that many times
// (-1: always); the completion and the abort fail on request.
class MultipartStore
{
public:
    QHash<int, int> failures;
    bool completionFails = false;
    bool abortFails = false;
    QList<Request> requests;

    MultipartStore() : m_server([this](QTcpSocket* s, QByteArray& in) { serve(s, in); }) {}
    quint16 port() const { return m_server.port(); }

    QList<Request> withQuery(const QByteArray& query) const
    {
        QList<Request> found;
        for (const Request& r : requests) {
            if (r.line.contains(query))
                found << r;
        }
        return found;
    }

private:
    void serve(QTcpSocket* socket, QByteArray& in)
    {
        for (;;) {
            Request& pending = m_pending[socket];
            if (pending.line.isEmpty()) {
                if (!ScriptedServer::takeRequest(in, &pending.head, &pending.body))
                    return;
                pending.line = pending.head.left(pending.head.indexOf(" HTTP/1.1"));
                if (headerValue(pending.head, "Expect") == "100-continue") {
                    m_waiting[socket] = headerValue(pending.head, "Content-Length").toLongLong();
                    socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                }
            }
            const qint64 waiting = m_waiting.value(socket);
            if (in.size() < waiting)
                return;
            pending.body += in.left(waiting);
            in.remove(0, waiting);
            m_waiting.remove(socket);
            requests << pending;
            socket->write(answer(pending));
            pending = Request();
        }
    }

    QByteArray answer(const Request& r)
    {
        if (r.line.startsWith("POST") && r.line.endsWith("?uploads"))
            return httpAnswer(200, "OK",
                              "<InitiateMultipartUploadResult><UploadId>" + global_uploadId
                                  + "</UploadId></InitiateMultipartUploadResult>",
                              "Content-Type: application/xml\r\n");
        if (r.line.startsWith("HEAD"))
            return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(global_bigCopy)
                + "\r\nETag: \"0123456789abcdef0123456789abcdef-7\"\r\nx-amz-meta-origin: kept\r\n\r\n";
        if (r.line.startsWith("PUT") && !headerValue(r.head, "x-amz-copy-source").isEmpty())
            return httpAnswer(200, "OK", "<CopyPartResult><ETag>\"e" + QByteArray::number(requests.size())
                                  + "\"</ETag></CopyPartResult>",
                              "Content-Type: application/xml\r\n");
        if (r.line.startsWith("PUT")) {
            const int number = r.line.mid(r.line.indexOf("partNumber=") + 11).split('&').first().toInt();
            int& left = failures[number];
            if (left != 0) {
                left = left > 0 ? left - 1 : left;
                return httpAnswer(500, "Internal Server Error");
            }
            const QByteArray md5 = QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toHex();
            return httpAnswer(200, "OK", QByteArray(), "ETag: \"" + md5 + "\"\r\n");
        }
        if (r.line.startsWith("POST"))
            return completionFails
                ? httpAnswer(200, "OK", "<Error><Code>InvalidPart</Code><Message>bad</Message></Error>",
                             "Content-Type: application/xml\r\n")
                : httpAnswer(200, "OK", "<CompleteMultipartUploadResult/>",
                             "Content-Type: application/xml\r\nDate: Tue, 27 Mar 2007 19:36:42 GMT\r\n");
        return abortFails ? httpAnswer(500, "Internal Server Error") : httpAnswer(204, "No Content");
    }

    QHash<QTcpSocket*, Request> m_pending;
    QHash<QTcpSocket*, qint64> m_waiting;
    ScriptedServer m_server;
};

QByteArray content(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 4096) & 0xff);
    return data;
}

QSharedPointer<LocalFile> writeFile(const QString& folder, const QByteArray& data)
{
    QFile file(folder + QStringLiteral("/big.bin"));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    file.close();
    return QSharedPointer<LocalFile>::create(localFolderAt(folder).staticCast<AbstractLocalContainer>(),
                                             QStringLiteral("big.bin"));
}

ShellCopyFileOperation* uploadOf(const QSharedPointer<LocalFile>& file, int port, const Multipart& multipart)
{
    TransferSettings settings;
    settings.multipart = multipart;
    auto* op = new ShellCopyFileOperation(nullptr, file, loopbackBucket(port, QStringLiteral("bucket")),
                                          file->name(), ShellCopyFileOperation::NoCopyFlags, OverwriteMode(), settings);
    op->setOverwriteMode(BrindleLib::OverwriteAlways);
    return op;
}

Multipart smallThreshold()
{
    Multipart multipart;
    multipart.setThreshold(Multipart::_minimumThreshold);
    multipart.setPartsInFlight(2);
    return multipart;
}

} // namespace

void TestMultipartUpload::subResourcesAreSigned_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("query");

    const QByteArray id = "uploadId=2~up%2Fload%2Bid";
    QTest::newRow("initiate") << 0 << QByteArray("POST") << QByteArray("uploads");
    QTest::newRow("part") << 1 << QByteArray("PUT") << "partNumber=12&" + id;
    QTest::newRow("complete") << 2 << QByteArray("POST") << id;
    QTest::newRow("abort") << 3 << QByteArray("DELETE") << id;
}

// The sub-resources are in the request line and, the same, in the signed
// resource, whose bucket comes first when it is in the host.
void TestMultipartUpload::subResourcesAreSigned()
{
    QFETCH(int, request);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, query);

    const QSharedPointer<AbstractAccount> account = Driver::createAccount(AbstractAccount::AmazonS3Provider, Id());
    account->setAccessKey("AKIAIOSFODNN7EXAMPLE");
    account->setSecretKey("secret");
    const QSharedPointer<AbstractCloudFile> target = Driver::createFile(
        QStringLiteral("a b.bin"), 0, QDateTime(), QByteArray(),
        Driver::createBucketItem(QStringLiteral("johnsmith"), QDateTime(), account), true, QByteArray(),
        QSharedPointer<AbstractUser>(), StorageDirective::StandardStorage);
    QScopedPointer<MultipartAtomicOperation> op;
    if (request == 0)
        op.reset(new InitiateMultipartAtomicOperation(nullptr, target, Metadata()));
    else if (request == 1)
        op.reset(new UploadPartAtomicOperation(nullptr, target, global_uploadId, 12, QString(), 0, 8));
    else if (request == 2)
        op.reset(new CompleteMultipartAtomicOperation(nullptr, target, global_uploadId, {"\"e\""}));
    else
        op.reset(new AbortMultipartAtomicOperation(nullptr, target, global_uploadId));
    op->setDateTime(QDateTime::currentDateTimeUtc());
    op->makeRequestHeader();
    const HttpRequestHeader header = op->httpRequestHeader();
    QCOMPARE(HttpRequestHeader::methodString(header.method()), method);
    QCOMPARE(header.path(), "/a%20b.bin?" + query);
    QVERIFY(op->stringToSign().endsWith("\n/johnsmith/a%20b.bin?" + query));
}

void TestMultipartUpload::upload_data()
{
    QTest::addColumn<int>("failingPart");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("completionFails");
    QTest::addColumn<bool>("abortFails");
    QTest::addColumn<int>("partRequests");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<QString>("error");

    QTest::newRow("all parts go once") << 0 << 0 << false << false << 3 << false << QString();
    QTest::newRow("a part fails once: it alone goes again") << 2 << 1 << false << false << 4 << false << QString();
    QTest::newRow("a part fails for good: aborted")
        << 2 << -1 << false << false << 9 + 2 << true << QStringLiteral("Internal Server Error");
    QTest::newRow("the store refuses the completion in a 200: aborted")
        << 0 << 0 << true << false << 3 << true << QStringLiteral("bad");
    QTest::newRow("the abort fails too: the error names the upload")
        << 1 << -1 << false << true << 9 + 2 << true << QString::fromLatin1(global_uploadId);
}

void TestMultipartUpload::upload()
{
    QFETCH(int, failingPart);
    QFETCH(int, failures);
    QFETCH(bool, completionFails);
    QFETCH(bool, abortFails);
    QFETCH(int, partRequests);
    QFETCH(bool, aborted);
    QFETCH(QString, error);

    MultipartStore store;
    store.failures[failingPart] = failures;
    store.completionFails = completionFails;
    store.abortFails = abortFails;
    QTemporaryDir dir;
    // Two whole parts of the smallest size and a short last one.
    const QByteArray data = content(2 * Multipart::_minimumPartSize + 3);
    QScopedPointer<ShellCopyFileOperation> op(uploadOf(writeFile(dir.path(), data), store.port(), smallThreshold()));
    QVERIFY(runShell(op.data(), 3));

    const QList<Request> initiate = store.withQuery("?uploads");
    QCOMPARE(initiate.size(), 1);
    QVERIFY(initiate.first().line.startsWith("POST /bucket/big.bin?uploads"));
    // The plain size and MD5 travel as the metadata of encoded objects does.
    QCOMPARE(headerValue(initiate.first().head, "x-amz-meta-brindlebox-etag"),
             QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64());
    QCOMPARE(headerValue(initiate.first().head, "x-amz-meta-brindlebox-content-length"),
             QByteArray::number(data.size()));

    const QByteArray encodedId = "uploadId=" + QUrl::toPercentEncoding(QString::fromLatin1(global_uploadId));
    const QList<Request> parts = store.withQuery("?partNumber=");
    QCOMPARE(parts.size(), partRequests);
    for (const Request& part : parts) {
        QVERIFY2(part.line.endsWith('&' + encodedId), part.line.constData());
        const int number = part.line.mid(part.line.indexOf("partNumber=") + 11).split('&').first().toInt();
        QCOMPARE(part.body, data.mid(qint64(number - 1) * Multipart::_minimumPartSize, Multipart::_minimumPartSize));
    }

    const QList<Request> deletes = store.withQuery("DELETE");
    const bool completed = error.isEmpty();
    // Every request goes at most 9 times, the abort too.
    QCOMPARE(deletes.size(), aborted ? (abortFails ? 9 : 1) : 0);
    for (const Request& del : deletes)
        QVERIFY(del.line.endsWith("?" + encodedId));
    if (completed) {
        QVERIFY2(op->error().isNull(), qPrintable(op->error().message()));
        const QList<Request> completion = store.withQuery("POST /bucket/big.bin?" + encodedId);
        QCOMPARE(completion.size(), 1);
        QByteArray expected = "<CompleteMultipartUpload>";
        for (int n = 1; n <= 3; ++n) {
            const QByteArray md5 = QCryptographicHash::hash(
                data.mid(qint64(n - 1) * Multipart::_minimumPartSize, Multipart::_minimumPartSize),
                QCryptographicHash::Md5).toHex();
            expected += "<Part><PartNumber>" + QByteArray::number(n) + "</PartNumber><ETag>&quot;" + md5
                + "&quot;</ETag></Part>";
        }
        QCOMPARE(completion.first().body, expected + "</CompleteMultipartUpload>");
        const auto uploaded = op->copiedFile().dynamicCast<AbstractCloudFile>();
        QVERIFY(uploaded);
        QCOMPARE(uploaded->size(), qint64(data.size()));
        QCOMPARE(uploaded->lastModified().toUTC(), QDateTime(QDate(2007, 3, 27), QTime(19, 36, 42), Qt::UTC));
    } else {
        // The first error is the one the console shows.
        QVERIFY2(op->error().message().contains(error), qPrintable(op->error().message()));
        QVERIFY(!op->copiedFile());
    }
}

void TestMultipartUpload::belowThresholdIsOnePut()
{
    FakeStore store({httpAnswer(200)});
    QTemporaryDir dir;
    const QByteArray data = content(Multipart::_minimumThreshold);
    QScopedPointer<ShellCopyFileOperation> op(uploadOf(writeFile(dir.path(), data), store.port(), smallThreshold()));
    QVERIFY(runShell(op.data(), 2));
    QVERIFY(op->error().isNull());
    QCOMPARE(store.requests, QList<QByteArray>{"PUT /bucket/big.bin"});
    QVERIFY(headerValue(store.heads.first(), "x-amz-meta-brindlebox-etag").isEmpty());
}

void TestMultipartUpload::copyAbove5GiBGoesInRanges()
{
    MultipartStore store;
    const QSharedPointer<AbstractBucket> source = loopbackBucket(store.port(), QStringLiteral("src"));
    const QSharedPointer<AbstractCloudFile> object =
        Driver::createFile(QStringLiteral("big.bin"), global_bigCopy, QDateTime(), QByteArray(), source, true,
                           QByteArray(), QSharedPointer<AbstractUser>(), StorageDirective::StandardStorage);
    QScopedPointer<ShellCopyFileOperation> op(new ShellCopyFileOperation(
        nullptr, object, loopbackBucket(store.port(), QStringLiteral("dst")), object->name(),
        ShellCopyFileOperation::NoCopyFlags, OverwriteMode(), TransferSettings()));
    op->setOverwriteMode(BrindleLib::OverwriteAlways);
    QVERIFY(runShell(op.data(), 3));
    QVERIFY2(op->error().isNull(), qPrintable(op->error().message()));

    QCOMPARE(store.withQuery("HEAD /src/big.bin").size(), 1);
    const QList<Request> initiate = store.withQuery("POST /dst/big.bin?uploads");
    QCOMPARE(initiate.size(), 1);
    // A new upload takes no metadata by itself: the source's is given again.
    QCOMPARE(headerValue(initiate.first().head, "x-amz-meta-origin"), QByteArray("kept"));
    const QList<Request> parts = store.withQuery("?partNumber=");
    QCOMPARE(parts.size(), 6);
    QSet<QByteArray> ranges;
    for (const Request& part : parts) {
        QCOMPARE(headerValue(part.head, "x-amz-copy-source"), QByteArray("/src/big.bin"));
        QVERIFY(part.body.isEmpty());
        ranges << headerValue(part.head, "x-amz-copy-source-range");
    }
    const qint64 gib = Q_INT64_C(1024) * 1024 * 1024;
    QSet<QByteArray> expected;
    for (qint64 n = 0; n < 5; ++n)
        expected << "bytes=" + QByteArray::number(n * gib) + '-' + QByteArray::number((n + 1) * gib - 1);
    expected << "bytes=" + QByteArray::number(5 * gib) + '-' + QByteArray::number(5 * gib);
    QCOMPARE(ranges, expected);
    const QList<Request> completion = store.withQuery("POST /dst/big.bin?uploadId=");
    QCOMPARE(completion.size(), 1);
    QCOMPARE(completion.first().body.count("<Part>"), 6);
    const auto copied = op->copiedFile().dynamicCast<AbstractCloudFile>();
    QVERIFY(copied);
    QCOMPARE(copied->size(), global_bigCopy);
}

QTEST_GUILESS_MAIN(TestMultipartUpload)
#include "tst_multipartupload.moc"
