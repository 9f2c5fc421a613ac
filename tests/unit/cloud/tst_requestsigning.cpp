#include <QMessageAuthenticationCode>
#include <QtTest>

#include "items/abstractbucket.h"
#include "items/abstractcloudfile.h"
#include "items/driver.h"
#include "items/googlestorageaccount.h"
#include "operations/webretrypolicy.h"
#include "testweboperations.h"

// Signing and addressing of store requests, checked against the published
// examples of the S3 REST authentication guide and against the request line
// that actually goes on the wire.
class TestRequestSigning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void publishedExamplesThroughOperations_data();
    void publishedExamplesThroughOperations();
    void signedResourceIsTheWirePath_data();
    void signedResourceIsTheWirePath();
    void headerOrder();
    void canonicalizedAmzHeaders_data();
    void canonicalizedAmzHeaders();
    void emptyProviderFieldSentButNotSigned_data();
    void emptyProviderFieldSentButNotSigned();
    void redirectKeepsSignedResource();
    void dateTextIsEnglishGmt_data();
    void dateTextIsEnglishGmt();
    void judgementOfAnswer_data();
    void judgementOfAnswer();
    void invalidAnswerIsANetworkError();
};

namespace {

const QByteArray global_accessKey = "AKIAIOSFODNN7EXAMPLE";
const QByteArray global_secretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

QSharedPointer<AbstractAccount> account(AbstractAccount::Provider provider = AbstractAccount::AmazonS3Provider,
                                        const QString& host = QString(), int port = 0,
                                        bool pathStyle = false)
{
    QSharedPointer<AbstractAccount> result = Driver::createAccount(provider, Id());
    if (!host.isEmpty())
        result->setEndpoint(Driver::createEndpoint(host, Driver::fileSystemFromProvider(provider)));
    result->setProtocol(BrindleLib::ProtocolHttp);
    result->setExplicitPort(port);
    result->setAccessKey(global_accessKey);
    result->setSecretKey(global_secretKey);
    if (pathStyle)
        result->setRequestStyle(BrindleLib::RequestStylePath);
    return result;
}

QSharedPointer<AbstractBucket> bucket(const QSharedPointer<AbstractAccount>& owner, const QString& name)
{
    return Driver::createBucketItem(name, QDateTime(), owner);
}

QSharedPointer<AbstractCloudFile> object(const QSharedPointer<AbstractS3Folder>& folder,
                                         const QString& key, const QByteArray& version = QByteArray())
{
    return Driver::createFile(key, 0, QDateTime(), QByteArray(), folder, version.isEmpty(), version,
                              QSharedPointer<AbstractUser>(), StorageDirective::StandardStorage);
}

QDateTime utc(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2007, 3, day), QTime(hour, minute, second), Qt::UTC);
}

QByteArray referenceSignature(const QByteArray& text)
{
    return QMessageAuthenticationCode::hash(text, global_secretKey, QCryptographicHash::Sha1)
        .toBase64();
}

Metadata fieldList(const QList<QPair<QByteArray, QByteArray>>& pairs)
{
    Metadata fields;
    for (const auto& pair : pairs)
        fields.append(HttpField(pair.first, pair.second));
    return fields;
}

QByteArrayList keys(const Metadata& fields)
{
    QByteArrayList result;
    for (int i = 0; i < fields.count(); ++i)
        result << fields.at(i).key();
    return result;
}

// The resource line of a string to sign: what follows its last line feed.
QByteArray signedResource(const QByteArray& stringToSign)
{
    return stringToSign.mid(stringToSign.lastIndexOf('\n') + 1);
}

} // namespace

void TestRequestSigning::initTestCase()
{
    // A skewed clock makes the retry policy measure the time: never against
    // a real server from here.
    qputenv("QUORLE_TIME_REFERENCE", "127.0.0.1:1");
}

void TestRequestSigning::publishedExamplesThroughOperations_data()
{
    QTest::addColumn<QString>("bucketName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cname");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("method");
    QTest::addColumn<Metadata>("fields");
    QTest::addColumn<QByteArray>("md5");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QByteArray>("expectedUrl");
    QTest::addColumn<QByteArray>("publishedStringToSign");

    QTest::newRow("object GET") << "johnsmith" << "photos/puppy.jpg" << QString() << 0
                                << int(HttpRequestHeader::GetMethod) << Metadata() << QByteArray()
                                << QByteArray() << QString() << utc(27, 19, 36, 42)
                                << QByteArray("http://johnsmith.s3.amazonaws.com/photos/puppy.jpg")
                                << QByteArray("GET\n\n\nTue, 27 Mar 2007 19:36:42 +0000\n/johnsmith/photos/puppy.jpg");
    QTest::newRow("object PUT") << "johnsmith" << "photos/puppy.jpg" << QString() << 0
                                << int(HttpRequestHeader::PutMethod)
                                << fieldList({{"Content-Type", "image/jpeg"}}) << QByteArray()
                                << QByteArray(94328, 'p') << QString() << utc(27, 21, 15, 45)
                                << QByteArray("http://johnsmith.s3.amazonaws.com/photos/puppy.jpg")
                                << QByteArray("PUT\n\nimage/jpeg\nTue, 27 Mar 2007 21:15:45 +0000\n/johnsmith/photos/puppy.jpg");
    // The listing parameters stand in the URL and are not signed.
    QTest::newRow("list") << "johnsmith" << QString() << QString() << 0
                          << int(HttpRequestHeader::GetMethod) << Metadata() << QByteArray()
                          << QByteArray() << "prefix=photos&max-keys=50&marker=puppy" << utc(27, 19, 42, 41)
                          << QByteArray("http://johnsmith.s3.amazonaws.com/?prefix=photos&max-keys=50&marker=puppy")
                          << QByteArray("GET\n\n\nTue, 27 Mar 2007 19:42:41 +0000\n/johnsmith/");
    // A bucket reached by its CNAME on a port of its own.
    QTest::newRow("upload with provider headers")
        << "static.johnsmith.net" << "db-backup.dat.gz" << "static.johnsmith.net" << 8080
        << int(HttpRequestHeader::PutMethod)
        << fieldList({{"x-amz-acl", "public-read"},
                      {"content-type", "application/x-download"},
                      {"x-amz-meta-reviewedby", "joe@johnsmith.net,jane@johnsmith.net"},
                      {"x-amz-meta-filechecksum", "0x02661779"},
                      {"x-amz-meta-checksumalgorithm", "crc32"},
                      {"Content-Disposition", "attachment; filename=database.dat"},
                      {"Content-Encoding", "gzip"}})
        << QByteArray::fromBase64("4gJE4saaMU4BqNR0kLY+lw==") << QByteArray() << QString()
        << utc(27, 21, 6, 8) << QByteArray("http://static.johnsmith.net:8080/db-backup.dat.gz")
        << QByteArray("PUT\n4gJE4saaMU4BqNR0kLY+lw==\napplication/x-download\nTue, 27 Mar 2007 21:06:08 +0000\n"
                      "x-amz-acl:public-read\nx-amz-meta-checksumalgorithm:crc32\n"
                      "x-amz-meta-filechecksum:0x02661779\n"
                      "x-amz-meta-reviewedby:joe@johnsmith.net,jane@johnsmith.net\n"
                      "/static.johnsmith.net/db-backup.dat.gz");
}

void TestRequestSigning::publishedExamplesThroughOperations()
{
    QFETCH(QString, bucketName);
    QFETCH(QString, key);
    QFETCH(QString, cname);
    QFETCH(int, port);
    QFETCH(int, method);
    QFETCH(Metadata, fields);
    QFETCH(QByteArray, md5);
    QFETCH(QByteArray, body);
    QFETCH(QString, query);
    QFETCH(QDateTime, date);
    QFETCH(QByteArray, expectedUrl);
    QFETCH(QByteArray, publishedStringToSign);

    const QSharedPointer<AbstractAccount> owner = account(AbstractAccount::AmazonS3Provider, QString(), port);
    if (!cname.isEmpty())
        owner->addCanonicalName(bucketName, cname);
    const QSharedPointer<AbstractBucket> container = bucket(owner, bucketName);
    QScopedPointer<AbstractCloudStorageOperation> op;
    if (key.isEmpty()) {
        op.reset(new TestContainerOperation(nullptr, container, query));
    } else {
        auto* objectOp = new TestObjectOperation(nullptr, object(container, key),
                                                 HttpRequestHeader::Method(method));
        objectOp->setFields(fields);
        objectOp->setContentMD5(md5);
        op.reset(objectOp);
    }
    op->setRequestData(body);
    op->setDateTime(date);
    op->makeRequestHeader();

    // The store's date form differs from the guide's only in the zone's name.
    QByteArray expected = publishedStringToSign;
    expected.replace("+0000", "GMT");
    QCOMPARE(op->stringToSign(), expected);
    const HttpRequestHeader header = op->httpRequestHeader();
    QCOMPARE(header.url().toEncoded(), expectedUrl);
    QCOMPARE(header.field("Host").value(), header.url().host().toUtf8());
    QCOMPARE(header.field("Authorization").value(),
             "AWS " + global_accessKey + ':' + referenceSignature(expected));
    QVERIFY(!header.toByteArray().contains(global_secretKey));
}

void TestRequestSigning::signedResourceIsTheWirePath_data()
{
    QTest::addColumn<QString>("bucketName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("pathStyleAccount");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("expectedHost");
    QTest::addColumn<QByteArray>("expectedTarget");
    QTest::addColumn<QByteArray>("expectedResource");

    const QString host = QStringLiteral("s3.amazonaws.com");
    QTest::newRow("dns name in the host") << "my.bucket-1" << "a/b.txt" << false << QByteArray()
                                          << "my.bucket-1." + host << QByteArray("/a/b.txt")
                                          << QByteArray("/my.bucket-1/a/b.txt");
    QTest::newRow("capitals force the path") << "MyBucket" << "a/b.txt" << false << QByteArray() << host
                                             << QByteArray("/MyBucket/a/b.txt")
                                             << QByteArray("/MyBucket/a/b.txt");
    QTest::newRow("path-style account") << "johnsmith" << "x" << true << QByteArray() << host
                                        << QByteArray("/johnsmith/x") << QByteArray("/johnsmith/x");
    QTest::newRow("reserved characters")
        << "johnsmith" << "r&d/c++ 50%;x=1,y?z#w!*'()[]@$:" << false << QByteArray() << "johnsmith." + host
        << QByteArray("/r%26d/c%2B%2B%2050%25%3Bx%3D1%2Cy%3Fz%23w%21%2A%27%28%29%5B%5D%40%24%3A")
        << QByteArray("/johnsmith/r%26d/c%2B%2B%2050%25%3Bx%3D1%2Cy%3Fz%23w%21%2A%27%28%29%5B%5D%40%24%3A");
    QTest::newRow("reserved characters, path style")
        << "Odd_Bucket" << "a+b/%41~" << false << QByteArray() << host
        << QByteArray("/Odd_Bucket/a%2Bb/%2541~") << QByteArray("/Odd_Bucket/a%2Bb/%2541~");
    QTest::newRow("non-ascii") << "dictionary" << QString::fromUtf8("français/préfère") << false
                               << QByteArray() << "dictionary." + host
                               << QByteArray("/fran%C3%A7ais/pr%C3%A9f%C3%A8re")
                               << QByteArray("/dictionary/fran%C3%A7ais/pr%C3%A9f%C3%A8re");
    QTest::newRow("older version") << "johnsmith" << "a b" << false
                                   << QByteArray("3/L4kqtJlcpXroDTDmJ+rmSpXd3dIbrHY+MTRCxf3vjVBH40Nr8X8gdRQBpUMLUo")
                                   << "johnsmith." + host
                                   << QByteArray("/a%20b?versionId=3%2FL4kqtJlcpXroDTDmJ%2BrmSpXd3dIbrHY%2BMTRCxf3vjVBH40Nr8X8gdRQBpUMLUo")
                                   << QByteArray("/johnsmith/a%20b?versionId=3%2FL4kqtJlcpXroDTDmJ%2BrmSpXd3dIbrHY%2BMTRCxf3vjVBH40Nr8X8gdRQBpUMLUo");
}

void TestRequestSigning::signedResourceIsTheWirePath()
{
    QFETCH(QString, bucketName);
    QFETCH(QString, key);
    QFETCH(bool, pathStyleAccount);
    QFETCH(QByteArray, version);
    QFETCH(QString, expectedHost);
    QFETCH(QByteArray, expectedTarget);
    QFETCH(QByteArray, expectedResource);

    const QSharedPointer<AbstractAccount> owner =
        account(AbstractAccount::AmazonS3Provider, QString(), 0, pathStyleAccount);
    TestObjectOperation op(nullptr, object(bucket(owner, bucketName), key, version));
    op.setDateTime(utc(27, 0, 0, 0));
    op.makeRequestHeader();
    const HttpRequestHeader header = op.httpRequestHeader();

    QCOMPARE(header.url().host(), expectedHost);
    QCOMPARE(header.field("Host").value(), expectedHost.toUtf8());
    // What the client writes in the request line, byte for byte.
    QCOMPARE(header.path(), expectedTarget);
    QCOMPARE(signedResource(op.stringToSign()), expectedResource);
}

void TestRequestSigning::headerOrder()
{
    TestObjectOperation op(nullptr, object(bucket(account(), "johnsmith"), "k"), HttpRequestHeader::PutMethod);
    op.setFields(fieldList({{"x-amz-meta-b", "2"}, {"x-amz-acl", "private"}, {"Content-Type", "text/plain"},
                            {"Cache-Control", "no-cache"}}));
    op.setContentMD5(QByteArray(16, '\x01'));
    op.setDateTime(utc(27, 0, 0, 0));
    op.makeRequestHeader();
    const HttpRequestHeader header = op.httpRequestHeader();
    QCOMPARE(keys(header.metadata()),
             QByteArrayList({"Host", "Date", "Authorization", "Connection", "User-Agent", "Content-Length",
                             "Content-MD5", "Cache-Control", "Content-Type", "x-amz-acl", "x-amz-meta-b"}));
    QCOMPARE(header.field("Connection").value(), QByteArray("Keep-Alive"));
    QVERIFY(header.field("User-Agent").value().startsWith("Brindlebox 1.05 ( "));
    QCOMPARE(header.field("Content-MD5").value(), QByteArray(16, '\x01').toBase64());
}

void TestRequestSigning::canonicalizedAmzHeaders_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<Metadata>("fields");
    QTest::addColumn<QByteArrayList>("expected");

    const int amazon = AbstractAccount::AmazonS3Provider;
    QTest::newRow("sorted by name, other headers left out")
        << amazon << fieldList({{"x-amz-meta-zeta", "z"}, {"Content-Type", "a/b"}, {"x-amz-acl", "private"}})
        << QByteArrayList({"x-amz-acl:private", "x-amz-meta-zeta:z"});
    QTest::newRow("empty values left out") << amazon << fieldList({{"x-amz-meta-a", ""}, {"x-amz-meta-b", "1"}})
                                           << QByteArrayList({"x-amz-meta-b:1"});
    QTest::newRow("prefix in capitals is not the prefix")
        << amazon << fieldList({{"X-Amz-Meta-A", "1"}}) << QByteArrayList();
    QTest::newRow("value kept as it is") << amazon << fieldList({{"x-amz-meta-a", " two  blanks "}})
                                         << QByteArrayList({"x-amz-meta-a: two  blanks "});
    QTest::newRow("google prefix") << int(AbstractAccount::GoogleStorageProvider)
                                   << fieldList({{"x-goog-acl", "private"}, {"x-amz-acl", "private"}})
                                   << QByteArrayList({"x-goog-acl:private"});

    // A list may hold a name twice in two cases: the later value is merged
    // into the first entry, and the later field stays as well.
    Metadata repeated = fieldList({{"x-amz-meta-a", "1"}, {"x-amz-meta-b", "2"}});
    repeated[1] = HttpField("x-amz-meta-A", "3");
    QTest::newRow("repeated name") << amazon << repeated
                                   << QByteArrayList({"x-amz-meta-A:3", "x-amz-meta-a:1,3"});
}

void TestRequestSigning::canonicalizedAmzHeaders()
{
    QFETCH(int, provider);
    QFETCH(Metadata, fields);
    QFETCH(QByteArrayList, expected);
    const Metadata result = AbstractCloudStorageOperation::canonicalizedAmzHeaders(
        account(AbstractAccount::Provider(provider)), fields);
    QByteArrayList lines;
    for (int i = 0; i < result.count(); ++i)
        lines << result.at(i).toByteArray(false);
    QCOMPARE(lines, expected);
}

void TestRequestSigning::emptyProviderFieldSentButNotSigned_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<QByteArray>("projectId");
    QTest::addColumn<Metadata>("fields");
    QTest::addColumn<QByteArray>("sentName");
    QTest::addColumn<QByteArray>("sentValue");
    QTest::addColumn<QByteArray>("signedLine");
    QTest::addColumn<QByteArray>("authPrefix");

    QTest::newRow("amazon, empty field") << int(AbstractAccount::AmazonS3Provider) << QByteArray()
                                         << fieldList({{"x-amz-meta-note", ""}}) << QByteArray("x-amz-meta-note")
                                         << QByteArray("") << QByteArray() << QByteArray("AWS ");
    QTest::newRow("google without project") << int(AbstractAccount::GoogleStorageProvider) << QByteArray()
                                            << Metadata() << QByteArray("x-goog-project-id") << QByteArray("")
                                            << QByteArray() << QByteArray("GOOG1 ");
    QTest::newRow("google with project") << int(AbstractAccount::GoogleStorageProvider) << QByteArray("4711")
                                         << Metadata() << QByteArray("x-goog-project-id") << QByteArray("4711")
                                         << QByteArray("x-goog-project-id:4711\n") << QByteArray("GOOG1 ");
}

void TestRequestSigning::emptyProviderFieldSentButNotSigned()
{
    QFETCH(int, provider);
    QFETCH(QByteArray, projectId);
    QFETCH(Metadata, fields);
    QFETCH(QByteArray, sentName);
    QFETCH(QByteArray, sentValue);
    QFETCH(QByteArray, signedLine);
    QFETCH(QByteArray, authPrefix);

    const QSharedPointer<AbstractAccount> owner = account(AbstractAccount::Provider(provider));
    if (const auto google = owner.dynamicCast<GoogleStorageAccount>())
        google->setProjectId(projectId);
    TestObjectOperation op(nullptr, object(bucket(owner, "johnsmith"), "k"));
    op.setFields(fields);
    op.setDateTime(utc(27, 0, 0, 0));
    op.makeRequestHeader();
    const HttpRequestHeader header = op.httpRequestHeader();

    QVERIFY(header.contains(sentName));
    QCOMPARE(header.field(sentName).value(), sentValue);
    const QByteArray expected = "GET\n\n\nTue, 27 Mar 2007 00:00:00 GMT\n" + signedLine + "/johnsmith/k";
    QCOMPARE(op.stringToSign(), expected);
    QCOMPARE(header.field("Authorization").value(), authPrefix + global_accessKey + ':' + referenceSignature(expected));
}

void TestRequestSigning::redirectKeepsSignedResource()
{
    TestObjectOperation op(nullptr, object(bucket(account(), "johnsmith"), "a b"));
    op.setDateTime(utc(27, 0, 0, 0));
    op.makeRequestHeader();
    const QByteArray original = op.stringToSign();

    QScopedPointer<TestObjectOperation> redirected(op.clone(nullptr));
    redirected->setRedirectLocation(QUrl::fromEncoded("http://johnsmith.s3-eu-west-1.amazonaws.com:81/a%20b"));
    redirected->setDateTime(utc(27, 0, 0, 0));
    redirected->makeRequestHeader();
    const HttpRequestHeader header = redirected->httpRequestHeader();
    QCOMPARE(header.url().port(), 81);
    QCOMPARE(header.field("Host").value(), QByteArray("johnsmith.s3-eu-west-1.amazonaws.com"));
    QCOMPARE(redirected->stringToSign(), original);
    QCOMPARE(signedResource(original), QByteArray("/johnsmith/a%20b"));
}

void TestRequestSigning::dateTextIsEnglishGmt_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two hours east") << QDateTime(QDate(2007, 3, 28), QTime(1, 5, 9), Qt::OffsetFromUTC, 7200)
                                    << QByteArray("Tue, 27 Mar 2007 23:05:09 GMT");
}

void TestRequestSigning::dateTextIsEnglishGmt()
{
    QFETCH(QDateTime, moment);
    QFETCH(QByteArray, expected);
    // The names stay English whatever the user's language.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray text = AbstractCloudStorageOperation::dateText(moment);
    QLocale::setDefault(previous);
    QCOMPARE(text, expected);
}

void TestRequestSigning::judgementOfAnswer_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errorType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("endPoint");
    QTest::addColumn<QString>("detailPart");
    QTest::addColumn<bool>("retried");

    const QByteArray xml = "Content-Type: application/xml\r\n\r\n";
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>SlowDown</Code>"
                                "<Message>Reduce your request rate.</Message><RequestId>42</RequestId></Error>";
    const int none = OpError::NoError;
    const int service = OpError::ServiceError;

    QTest::newRow("404 left to the operation") << "HTTP/1.1 404 Not Found\r\n" + xml << document << none
                                               << QString() << QString() << QString() << QString() << false;
    QTest::newRow("503 with error document")
        << "HTTP/1.1 503 Slow Down\r\n" + xml << document << service << "SlowDown"
        << "Reduce your request rate." << QString() << " <RequestId>42</RequestId>" << true;
    QTest::newRow("503 unreadable") << "HTTP/1.1 503 Service Unavailable\r\n" + xml << QByteArray("<Err")
                                    << service << "503" << "Service Unavailable" << QString() << QString()
                                    << false;
    QTest::newRow("500 unreadable") << "HTTP/1.1 500 Internal Server Error\r\n" + xml << QByteArray("<Err")
                                    << service << "500" << "Internal Server Error" << QString() << QString()
                                    << true;
    QTest::newRow("document not declared as xml")
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\n\r\n") << document
        << service << "503" << "Service Unavailable" << QString() << QString() << false;
    QTest::newRow("xml without an error element") << "HTTP/1.1 400 Bad Request\r\n" + xml
                                                   << QByteArray("<Other><Code>X</Code></Other>") << service
                                                   << "400" << "Bad Request" << QString() << QString() << false;
    QTest::newRow("error without message") << "HTTP/1.1 403 Forbidden\r\n" + xml
                                           << QByteArray("<Error><Code>AccessDenied</Code></Error>") << service
                                           << "AccessDenied" << QString() << QString()
                                           << " <Code>AccessDenied</Code>" << false;
    QTest::newRow("error with endpoint")
        << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Type: application/xml; charset=utf-8\r\n\r\n")
        << QByteArray("<Error><Code>IncompleteBody</Code><Endpoint>s3-eu.example.com</Endpoint></Error>")
        << service << "IncompleteBody" << QString() << "s3-eu.example.com" << "<Endpoint>" << true;
}

void TestRequestSigning::judgementOfAnswer()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(int, errorType);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, endPoint);
    QFETCH(QString, detailPart);
    QFETCH(bool, retried);

    TestObjectOperation op(nullptr, object(bucket(account(), "johnsmith"), "k"));
    op.setHttpResponseHeader(HttpResponseHeader(head));
    op.initializeResponseDataDevice();
    op.dataReceived(body);
    QVERIFY(op.processResponseData());

    const OpError error = op.error();
    QCOMPARE(int(error.type()), errorType);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.endPoint(), endPoint);
    if (detailPart.isEmpty())
        QVERIFY(error.detail().isEmpty());
    else
        QVERIFY2(error.detail().contains(detailPart), qPrintable(error.detail()));
    QCOMPARE(WebRetryPolicy::decide(&op) == WebRetryPolicy::Retry, retried);
}

void TestRequestSigning::invalidAnswerIsANetworkError()
{
    TestObjectOperation op(nullptr, object(bucket(account(), "johnsmith"), "k"));
    QVERIFY(op.processResponseData());
    QCOMPARE(op.error().type(), OpError::NetworkError);
    QCOMPARE(op.error().message(), QStringLiteral("Invalid response header"));
    QVERIFY(op.error().code().isEmpty());
    // An error that is there already stands.
    TestObjectOperation failed(nullptr, object(bucket(account(), "johnsmith"), "k"));
    failed.setError(OpError(OpError::FileError, QString(), QStringLiteral("disk full"), QString()));
    failed.processResponseData();
    QCOMPARE(failed.errors().size(), 1);
    QCOMPARE(failed.error().message(), QStringLiteral("disk full"));
}

QTEST_GUILESS_MAIN(TestRequestSigning)
#include "tst_requestsigning.moc"
