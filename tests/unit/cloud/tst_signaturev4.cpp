#include <QtTest>

#include "cloud/signaturev4.h"
#include "items/abstractbucket.h"
#include "items/abstractcloudfile.h"
#include "items/driver.h"
#include "items/signaturesettings.h"
#include "operations/webretrypolicy.h"
#include "testweboperations.h"

// Version 4 signatures against Amazon's published examples, the canonical
// query of hostile listing parameters, and the automatic move from Version 2
// to 4 (and to a bucket's region) on the store's refusals.
class TestSignatureV4 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A 403 makes the retry policy measure the clock: never against a real server.
    void initTestCase() { qputenv("QUORLE_TIME_REFERENCE", "127.0.0.1:1"); }
    void publishedExample();
    void canonicalQuery_data();
    void canonicalQuery();
    void refusals_data();
    void refusals();
};

namespace {

const QByteArray global_accessKey = "AKIAIOSFODNN7EXAMPLE";

QSharedPointer<AbstractAccount> account(SignatureSettings::Choice choice,
                                        AbstractAccount::Provider provider = AbstractAccount::AmazonS3Provider)
{
    QSharedPointer<AbstractAccount> result = Driver::createAccount(provider, Id());
    result->setAccessKey(global_accessKey);
    result->setSecretKey("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
    SignatureSettings::of(result)->setChoice(choice);
    return result;
}

QSharedPointer<AbstractCloudFile> object(const QSharedPointer<AbstractAccount>& owner, const QString& bucket,
                                         const QString& key)
{
    return Driver::createFile(key, 0, QDateTime(), QByteArray(), Driver::createBucketItem(bucket, QDateTime(), owner),
                              true, QByteArray(), {}, StorageDirective::StandardStorage);
}

// A request of the test, signed once with the account's present settings,
// then given the store's answer.
void signAndAnswer(AbstractCloudStorageOperation& op, const QByteArray& head, const QByteArray& body)
{
    op.setDateTime(QDateTime::currentDateTimeUtc());
    op.makeRequestHeader();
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

// Amazon's PUT example: the payload's hash, a Date field and a storage
// class among the signed headers.
void TestSignatureV4::publishedExample()
{
    TestObjectOperation op(nullptr, object(account(SignatureSettings::Version4), "examplebucket", "test$file.text"),
                           HttpRequestHeader::PutMethod);
    Metadata fields;
    fields.append(HttpField("Date", "Fri, 24 May 2013 00:00:00 GMT"));
    fields.append(HttpField("x-amz-storage-class", "REDUCED_REDUNDANCY"));
    op.setFields(fields);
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

void TestSignatureV4::canonicalQuery_data()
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

void TestSignatureV4::canonicalQuery()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, canonical);
    QUrl target(QStringLiteral("http://b.s3.localhost/k"));
    target.setQuery(query, QUrl::TolerantMode);
    QCOMPARE(SignatureV4::canonicalQuery(target), canonical);
}

void TestSignatureV4::refusals_data()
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

void TestSignatureV4::refusals()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, after);

    const QSharedPointer<AbstractAccount> owner =
        choice < 0 ? account(SignatureSettings::Automatic, AbstractAccount::GoogleStorageProvider)
                   : account(SignatureSettings::Choice(choice));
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

QTEST_GUILESS_MAIN(TestSignatureV4)
#include "tst_signaturev4.moc"
