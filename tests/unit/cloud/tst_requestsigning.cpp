#include <QMessageAuthenticationCode>
#include <QtTest>

#include "items/abstractbucket.h"
#include "items/abstractcloudfile.h"
#include "items/driver.h"
#include "items/googlestorageaccount.h"
#include "items/signaturesettings.h"
#include "cloud/signaturev4.h"
#include "operations/webretrypolicy.h"
#include "testweboperations.h"

// Signing and addressing, checked against one published example of each
// version and the request line on the wire; the canonical query of hostile
// listing parameters; the move from Version 2 to 4 (and to a bucket's
// region) on the store's refusals; the judgement of the store's answers.
class TestRequestSigning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A skewed clock makes the retry policy measure the time: never from here.
    void initTestCase() { qputenv("QUORLE_TIME_REFERENCE", "127.0.0.1:1"); }
    void publishedExampleV2();
    void publishedExampleV4();
    void canonicalQuery_data();
    void canonicalQuery();
    void refusals_data();
    void refusals();
    void signedResourceIsTheWirePath_data();
    void signedResourceIsTheWirePath();
    void providerFields_data();
    void providerFields();
    void judgementOfAnswer_data();
    void judgementOfAnswer();
};

namespace {

const QByteArray global_accessKey = "AKIAIOSFODNN7EXAMPLE";
const QByteArray global_secretKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
const QDateTime global_date(QDate(2007, 3, 27), QTime(0, 0), Qt::UTC);

QSharedPointer<AbstractAccount> account(int provider = AbstractAccount::AmazonS3Provider, int port = 0,
                                        SignatureSettings::Choice choice = SignatureSettings::Automatic)
{
    QSharedPointer<AbstractAccount> result = Driver::createAccount(AbstractAccount::Provider(provider), Id());
    SignatureSettings::of(result)->setChoice(choice);
    result->setProtocol(BrindleLib::ProtocolHttp);
    result->setExplicitPort(port);
    result->setAccessKey(global_accessKey);
    result->setSecretKey(global_secretKey);
    return result;
}

QSharedPointer<AbstractCloudFile> object(const QSharedPointer<AbstractAccount>& owner, const QString& bucket,
                                         const QString& key, const QByteArray& version = QByteArray())
{
    return Driver::createFile(key, 0, QDateTime(), QByteArray(), Driver::createBucketItem(bucket, QDateTime(), owner),
                              version.isEmpty(), version, {}, StorageDirective::StandardStorage);
}

QByteArray signature(const QByteArray& text)
{
    return QMessageAuthenticationCode::hash(text, global_secretKey, QCryptographicHash::Sha1).toBase64();
}

Metadata fieldList(const QList<QPair<QByteArray, QByteArray>>& pairs)
{
    Metadata fields;
    for (const auto& pair : pairs)
        fields.append(HttpField(pair.first, pair.second));
    return fields;
}

HttpRequestHeader signedHeader(AbstractCloudStorageOperation& op, const QDateTime& date = global_date)
{
    op.setDateTime(date);
    op.makeRequestHeader();
    return op.httpRequestHeader();
}

// A request of the test, signed once with the account's present settings,
// then given the store's answer.
void signAndAnswer(AbstractCloudStorageOperation& op, const QByteArray& head, const QByteArray& body)
{
    signedHeader(op, QDateTime::currentDateTimeUtc());
    op.setHttpResponseHeader(HttpResponseHeader(head));
    op.initializeResponseDataDevice();
    op.dataReceived(body);
    op.processResponseData();
}

const QByteArray global_v4Required =
    "<Error><Code>InvalidRequest</Code><Message>The authorization mechanism you have provided is not "
    "supported. Please use AWS4-HMAC-SHA256.</Message></Error>";
const QByteArray global_xmlHead = "Content-Type: application/xml\r\n";

} // namespace

// The guide's upload example: a bucket reached by its CNAME on a port of its
// own, with provider fields to sign and others to leave out.
void TestRequestSigning::publishedExampleV2()
{
    const QSharedPointer<AbstractAccount> owner = account(AbstractAccount::AmazonS3Provider, 8080);
    owner->addCanonicalName("static.johnsmith.net", "static.johnsmith.net");
    TestObjectOperation op(nullptr, object(owner, "static.johnsmith.net", "db-backup.dat.gz"),
                           HttpRequestHeader::PutMethod);
    op.setFields(fieldList({{"x-amz-acl", "public-read"}, {"content-type", "application/x-download"},
                            {"x-amz-meta-reviewedby", "joe@johnsmith.net,jane@johnsmith.net"},
                            {"x-amz-meta-filechecksum", "0x02661779"}, {"x-amz-meta-checksumalgorithm", "crc32"},
                            {"Content-Disposition", "attachment; filename=database.dat"},
                            {"Content-Encoding", "gzip"}}));
    op.setContentMD5(QByteArray::fromBase64("4gJE4saaMU4BqNR0kLY+lw=="));
    // The date goes in English and in GMT, whatever the user's language and zone.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const HttpRequestHeader header =
        signedHeader(op, QDateTime(QDate(2007, 3, 27), QTime(23, 6, 8), Qt::OffsetFromUTC, 7200));
    QLocale::setDefault(previous);
    // The store's date form differs from the guide's only in the zone's name.
    const QByteArray expected =
        "PUT\n4gJE4saaMU4BqNR0kLY+lw==\napplication/x-download\nTue, 27 Mar 2007 21:06:08 GMT\n"
        "x-amz-acl:public-read\nx-amz-meta-checksumalgorithm:crc32\nx-amz-meta-filechecksum:0x02661779\n"
        "x-amz-meta-reviewedby:joe@johnsmith.net,jane@johnsmith.net\n/static.johnsmith.net/db-backup.dat.gz";
    QCOMPARE(op.stringToSign(), expected);
    QCOMPARE(header.url().toEncoded(), QByteArray("http://static.johnsmith.net:8080/db-backup.dat.gz"));
    QCOMPARE(header.field("Authorization").value(), "AWS " + global_accessKey + ':' + signature(expected));
    QVERIFY(!header.toByteArray().contains(global_secretKey));
    QByteArrayList keys;
    for (int i = 0; i < header.metadata().count(); ++i)
        keys << header.metadata().at(i).key();
    // The client's fields first, then the request's own, sorted by name.
    QCOMPARE(keys.join(','), QByteArray("Host,Date,Authorization,Connection,User-Agent,Content-Length,Content-MD5,"
                                        "Content-Disposition,Content-Encoding,content-type,x-amz-acl,"
                                        "x-amz-meta-checksumalgorithm,x-amz-meta-filechecksum,x-amz-meta-reviewedby"));
    QCOMPARE(header.field("Content-MD5").value(), QByteArray("4gJE4saaMU4BqNR0kLY+lw=="));
}

// Amazon's PUT example: the payload's hash, a Date field and a storage
// class among the signed headers.
void TestRequestSigning::publishedExampleV4()
{
    TestObjectOperation op(nullptr, object(account(AbstractAccount::AmazonS3Provider, 0, SignatureSettings::Version4),
                                  "examplebucket", "test$file.text"),
                           HttpRequestHeader::PutMethod);
    op.setFields(fieldList({{"Date", "Fri, 24 May 2013 00:00:00 GMT"}, {"x-amz-storage-class", "REDUCED_REDUNDANCY"}}));
    op.setRequestData("Welcome to Amazon S3.");
    op.setDateTime(QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC));
    op.makeRequestHeader();

    const HttpRequestHeader header = op.httpRequestHeader();
    QCOMPARE(header.field("Host").value(), QByteArray("examplebucket.s3.amazonaws.com"));
    QCOMPARE(header.field("x-amz-date").value(), QByteArray("20130524T000000Z"));
    QCOMPARE(header.field("Authorization").value(),
             "AWS4-HMAC-SHA256 Credential=" + global_accessKey + "/20130524/us-east-1/s3/aws4_request,"
                 "SignedHeaders=date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class,"
                 "Signature=98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd");
}

void TestRequestSigning::canonicalQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("canonical");

    QTest::newRow("sorted, bare name gets =") << "versions&prefix=a&delimiter=%2F"
                                              << QByteArray("delimiter=%2F&prefix=a&versions=");
    QTest::newRow("leading empty item") << "&prefix=dir/sub/&max-keys=1000"
                                        << QByteArray("max-keys=1000&prefix=dir%2Fsub%2F");
    QTest::newRow("blank, plus, percent, question")
        << "prefix=a%20b%2Bc%25d%3Fe" << QByteArray("prefix=a%20b%2Bc%25d%3Fe");
    QTest::newRow("sub-delimiters left bare by the address")
        << "prefix=a*b!c'(d)" << QByteArray("prefix=a%2Ab%21c%27%28d%29");
    QTest::newRow("same name twice sorts by value") << "a=2&a=1" << QByteArray("a=1&a=2");
}

void TestRequestSigning::canonicalQuery()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, canonical);
    QUrl target(QStringLiteral("http://b.s3.localhost/k"));
    target.setQuery(query, QUrl::TolerantMode);
    QCOMPARE(SignatureV4::canonicalQuery(target), canonical);
}

void TestRequestSigning::refusals_data()
{
    QTest::addColumn<int>("choice"); // -1: a Google account in the automatic mode
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("after"); // "resent" or "kept", the version and the bucket's region

    const int automatic = SignatureSettings::Automatic;
    const int v4 = SignatureSettings::Version4;
    const QByteArray bad = "HTTP/1.1 400 Bad Request\r\n";
    const QByteArray xml = bad + global_xmlHead;
    const auto malformed = [](const QByteArray& region) {
        return "<Error><Code>AuthorizationHeaderMalformed</Code><Region>" + region + "</Region></Error>";
    };
    // A row named "HEAD ..." asks with HEAD, the others with GET.
    QTest::newRow("HEAD, bare 400: V4") << automatic << bad << QByteArray() << QByteArray("resent 4 us-east-1");
    QTest::newRow("HEAD refused with the region header") << automatic << bad + "x-amz-bucket-region: ap-south-1\r\n"
                                                         << QByteArray() << QByteArray("resent 4 ap-south-1");
    QTest::newRow("wrong region named in the document") << v4 << xml << malformed("eu-west-3")
                                                        << QByteArray("resent 4 eu-west-3");
    QTest::newRow("permanent redirect names the region's host")
        << v4 << "HTTP/1.1 301 Moved Permanently\r\n" + global_xmlHead
        << QByteArray("<Error><Code>PermanentRedirect</Code><Endpoint>b.s3.eu-central-1.amazonaws.com"
                      "</Endpoint></Error>")
        << QByteArray("resent 4 eu-central-1");
    QTest::newRow("V2 asked for: stays V2") << int(SignatureSettings::Version2) << xml << global_v4Required
                                            << QByteArray("kept 2 us-east-1");
    QTest::newRow("Google keeps its scheme") << -1 << xml << global_v4Required << QByteArray("kept 2 us-east-1");
    QTest::newRow("access denied is no signature matter")
        << automatic << "HTTP/1.1 403 Forbidden\r\n" + global_xmlHead
        << QByteArray("<Error><Code>AccessDenied</Code></Error>") << QByteArray("kept 2 us-east-1");
    QTest::newRow("hostile region is not taken") << v4 << xml << malformed("../x y") << QByteArray("kept 4 us-east-1");
    QTest::newRow("region already used: no loop") << v4 << xml << malformed("us-east-1")
                                                  << QByteArray("kept 4 us-east-1");
}

void TestRequestSigning::refusals()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, after);

    const QSharedPointer<AbstractAccount> owner =
        choice < 0 ? account(AbstractAccount::GoogleStorageProvider)
                   : account(AbstractAccount::AmazonS3Provider, 0, SignatureSettings::Choice(choice));
    const bool asksWithHead = QByteArray(QTest::currentDataTag()).startsWith("HEAD");
    TestObjectOperation op(nullptr, object(owner, "b", "k"),
                           asksWithHead ? HttpRequestHeader::HeadMethod : HttpRequestHeader::GetMethod);
    signAndAnswer(op, head + "\r\n", body);

    const bool resent = WebRetryPolicy::decide(&op) == WebRetryPolicy::Resend;
    const QByteArray region = SignatureSettings::of(owner)->region("b");
    QCOMPARE((resent ? "resent " : "kept ") + QByteArray::number(SignatureSettings::versionFor(owner)) + ' ' + region,
             after);
    // Another bucket of the account keeps the region it had.
    QCOMPARE(SignatureSettings::of(owner)->region("other"), QByteArray("us-east-1"));
    if (!resent)
        return;
    op.makeRequestHeader();
    const QByteArray authorization = op.httpRequestHeader().field("Authorization").value();
    QVERIFY(authorization.startsWith("AWS4-HMAC-SHA256 ") && authorization.contains("/" + region + "/s3/"));
    // Version 4 dates the request in its own field only.
    QVERIFY(!op.httpRequestHeader().contains("Date"));
}

void TestRequestSigning::signedResourceIsTheWirePath_data()
{
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("dotted name in the host, reserved characters")
        << "my.bucket-1" << "r&d/c++ 50%;x=1,y?z#w!*'()[]@$:" << QByteArray()
        << QByteArray("/r%26d/c%2B%2B%2050%25%3Bx%3D1%2Cy%3Fz%23w%21%2A%27%28%29%5B%5D%40%24%3A");
    QTest::newRow("capitals force the path") << "Odd_Bucket" << "a+b/%41~" << QByteArray()
                                             << QByteArray("/Odd_Bucket/a%2Bb/%2541~");
    QTest::newRow("older version") << "johnsmith" << "a b" << QByteArray("3/L4kq+t=")
                                   << QByteArray("/a%20b?versionId=3%2FL4kq%2Bt%3D");
}

// The signed resource is the request target, with the bucket in front when
// the host carries it.
void TestRequestSigning::signedResourceIsTheWirePath()
{
    QFETCH(QString, bucket);
    QFETCH(QString, key);
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, target);

    TestObjectOperation op(nullptr, object(account(), bucket, key, version));
    const HttpRequestHeader header = signedHeader(op);
    const bool inPath = target.startsWith('/' + bucket.toUtf8() + '/');
    const QString host = (inPath ? QString() : bucket + '.') + "s3.amazonaws.com";
    QCOMPARE(header.url().host(), host);
    QCOMPARE(header.field("Host").value(), host.toUtf8());
    QCOMPARE(header.path(), target);
    const QByteArray resource = inPath ? target : '/' + bucket.toUtf8() + target;
    QVERIFY2(op.stringToSign().endsWith('\n' + resource), op.stringToSign().constData());
    // Sent again where a redirect points, it signs the same resource.
    QScopedPointer<TestObjectOperation> redirected(op.clone(nullptr));
    redirected->setRedirectLocation(QUrl::fromEncoded("http://s3-eu-west-1.amazonaws.com:81" + target));
    QCOMPARE(signedHeader(*redirected).field("Host").value(), QByteArray("s3-eu-west-1.amazonaws.com"));
    QCOMPARE(redirected->httpRequestHeader().url().port(), 81);
    QCOMPARE(redirected->stringToSign(), op.stringToSign());
}

void TestRequestSigning::providerFields_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<Metadata>("fields");
    QTest::addColumn<QByteArray>("signedLines");

    const int amazon = AbstractAccount::AmazonS3Provider;
    const int google = AbstractAccount::GoogleStorageProvider;
    QTest::newRow("empty value sent, not signed") << amazon << fieldList({{"x-amz-meta-note", ""}}) << QByteArray();
    QTest::newRow("capitals are not the prefix") << amazon << fieldList({{"X-Amz-Meta-A", "1"}}) << QByteArray();
    QTest::newRow("value kept as it is") << amazon << fieldList({{"x-amz-meta-a", " two  blanks "}})
                                         << QByteArray("x-amz-meta-a: two  blanks \n");
    QTest::newRow("google prefix, no project") << google << fieldList({{"x-goog-acl", "a"}, {"x-amz-acl", "a"}})
                                               << QByteArray("x-goog-acl:a\n");
    QTest::newRow("google project") << google << fieldList({{"x-goog-project-id", "4711"}})
                                    << QByteArray("x-goog-project-id:4711\n");
}

// Every field goes out; only the provider's non-empty ones are signed.
// Google's project field comes from the account, empty when it has none.
void TestRequestSigning::providerFields()
{
    QFETCH(int, provider);
    QFETCH(Metadata, fields);
    QFETCH(QByteArray, signedLines);

    const QSharedPointer<AbstractAccount> owner = account(provider);
    const auto google = owner.dynamicCast<GoogleStorageAccount>();
    TestObjectOperation op(nullptr, object(owner, "johnsmith", "k"));
    if (google && fields.contains("x-goog-project-id"))
        google->setProjectId(fields.field("x-goog-project-id").value());
    else
        op.setFields(fields);
    const HttpRequestHeader header = signedHeader(op);

    if (google)
        fields.append(HttpField("x-goog-project-id", google->projectId()));
    const QByteArray sent = header.toByteArray();
    for (int i = 0; i < fields.count(); ++i)
        QVERIFY2(sent.contains("\r\n" + fields.at(i).toByteArray() + "\r\n"), sent.constData());
    const QByteArray expected = "GET\n\n\nTue, 27 Mar 2007 00:00:00 GMT\n" + signedLines + "/johnsmith/k";
    QCOMPARE(op.stringToSign(), expected);
    QCOMPARE(header.field("Authorization").value(),
             (google ? "GOOG1 " : "AWS ") + global_accessKey + ':' + signature(expected));
}

void TestRequestSigning::judgementOfAnswer_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // the error's code and message, and whether it is sent again

    const auto head = [](const char* status, const char* type = "application/xml") {
        return "HTTP/1.1 " + QByteArray(status) + "\r\nContent-Type: " + type + "\r\n\r\n";
    };
    const QByteArray doc = "<Error><Code>SlowDown</Code><Message>Slower.</Message><RequestId>42</RequestId></Error>";
    const QByteArray cut = "<Err";
    QTest::newRow("no header") << QByteArray() << cut << ": Invalid response header, again";
    QTest::newRow("404 left to the operation") << head("404 Not Found") << doc << ": ";
    QTest::newRow("503 with error document") << head("503 Slow Down") << doc << "SlowDown: Slower., again";
    QTest::newRow("503 unreadable") << head("503 Unavailable") << cut << "503: Unavailable";
    QTest::newRow("500 unreadable") << head("500 Internal Error") << cut << "500: Internal Error, again";
    QTest::newRow("document not declared as xml") << head("503 Unavailable", "text/html") << doc << "503: Unavailable";
    QTest::newRow("xml with a charset") << head("400 Bad Request", "application/xml; charset=utf-8")
                                        << QByteArray("<Error><Code>IncompleteBody</Code></Error>")
                                        << "IncompleteBody: , again";
}

void TestRequestSigning::judgementOfAnswer()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);

    TestObjectOperation op(nullptr, object(account(), "johnsmith", "k"));
    if (head.isEmpty())
        QVERIFY(op.processResponseData());
    else
        signAndAnswer(op, head, body);
    const OpError error = op.error();
    QCOMPARE(error.type(), head.isEmpty()         ? OpError::NetworkError
                           : outcome.startsWith(':') ? OpError::NoError
                                                     : OpError::ServiceError);
    const bool again = WebRetryPolicy::decide(&op) == WebRetryPolicy::Retry;
    QCOMPARE(error.code() + ": " + error.message() + (again ? ", again" : ""), outcome);
    if (!head.isEmpty())
        return;
    // An error that is there already stands.
    TestObjectOperation failed(nullptr, object(account(), "johnsmith", "k"));
    failed.setError(OpError(OpError::FileError, QString(), QStringLiteral("disk full"), QString()));
    failed.processResponseData();
    QCOMPARE(failed.errors().size(), 1);
}

QTEST_GUILESS_MAIN(TestRequestSigning)
#include "tst_requestsigning.moc"
