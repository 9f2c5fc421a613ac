#include <QtTest>

#include "cloud/signaturefallback.h"
#include "cloud/signaturev4.h"
#include "items/abstractbucket.h"
#include "items/abstractcloudfile.h"
#include "items/driver.h"
#include "items/signaturesettings.h"
#include "operations/webretrypolicy.h"
#include "testoperations.h"
#include "testweboperations.h"

// Version 4 signatures against Amazon's published examples, the canonical
// query of hostile listing parameters, and the automatic move from Version 2
// to 4 (and to a bucket's region) on the store's refusals.
class TestSignatureV4 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void publishedExamples_data();
    void publishedExamples();
    void canonicalQuery_data();
    void canonicalQuery();
    void refusals_data();
    void refusals();
    void concurrentRefusalsSwitchOnceAndDoNotCount();
};

namespace {

const QByteArray global_accessKey = "AKIAIOSFODNN7EXAMPLE";

QSharedPointer<AbstractAccount> account(AbstractAccount::Provider provider, SignatureSettings::Choice choice)
{
    QSharedPointer<AbstractAccount> result = Driver::createAccount(provider, Id());
    result->setAccessKey(global_accessKey);
    result->setSecretKey("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
    SignatureSettings::of(result)->setChoice(choice);
    return result;
}

QSharedPointer<AbstractCloudFile> object(const QSharedPointer<AbstractS3Folder>& folder, const QString& key)
{
    return Driver::createFile(key, 0, QDateTime(), QByteArray(), folder, true, QByteArray(),
                              QSharedPointer<AbstractUser>(), StorageDirective::StandardStorage);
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

void TestSignatureV4::initTestCase()
{
    // A 403 makes the retry policy measure the clock: never against a real server.
    qputenv("QUORLE_TIME_REFERENCE", "127.0.0.1:1");
}

void TestSignatureV4::publishedExamples_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Metadata>("fields");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("signedHeaders");
    QTest::addColumn<QByteArray>("signature");

    const int get = HttpRequestHeader::GetMethod;
    const QByteArray base = "host;x-amz-content-sha256;x-amz-date";
    Metadata range;
    range.append(HttpField("Range", "bytes=0-9"));
    Metadata put;
    put.append(HttpField("Date", "Fri, 24 May 2013 00:00:00 GMT"));
    put.append(HttpField("x-amz-storage-class", "REDUCED_REDUNDANCY"));

    QTest::newRow("GET object with range")
        << get << "test.txt" << QString() << range << QByteArray() << QByteArray("host;range;x-amz-content-sha256;x-amz-date")
        << QByteArray("f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
    QTest::newRow("PUT object") << int(HttpRequestHeader::PutMethod) << "test$file.text" << QString() << put
                                << QByteArray("Welcome to Amazon S3.")
                                << QByteArray("date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class")
                                << QByteArray("98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd");
    QTest::newRow("GET bucket lifecycle")
        << get << QString() << "lifecycle" << Metadata() << QByteArray() << base
        << QByteArray("fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543");
    QTest::newRow("list objects")
        << get << QString() << "max-keys=2&prefix=J" << Metadata() << QByteArray() << base
        << QByteArray("34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7");
}

void TestSignatureV4::publishedExamples()
{
    QFETCH(int, method);
    QFETCH(QString, key);
    QFETCH(QString, query);
    QFETCH(Metadata, fields);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, signedHeaders);
    QFETCH(QByteArray, signature);

    const QSharedPointer<AbstractAccount> owner =
        account(AbstractAccount::AmazonS3Provider, SignatureSettings::Version4);
    const QSharedPointer<AbstractBucket> bucket = Driver::createBucketItem("examplebucket", QDateTime(), owner);
    QScopedPointer<AbstractCloudStorageOperation> op;
    if (key.isEmpty()) {
        op.reset(new TestContainerOperation(nullptr, bucket, query));
    } else {
        auto* objectOp = new TestObjectOperation(nullptr, object(bucket, key), HttpRequestHeader::Method(method));
        objectOp->setFields(fields);
        op.reset(objectOp);
    }
    op->setRequestData(body);
    op->setDateTime(QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC));
    op->makeRequestHeader();

    const HttpRequestHeader header = op->httpRequestHeader();
    QCOMPARE(header.field("Host").value(), QByteArray("examplebucket.s3.amazonaws.com"));
    QCOMPARE(header.field("x-amz-date").value(), QByteArray("20130524T000000Z"));
    QCOMPARE(header.field("Authorization").value(),
             "AWS4-HMAC-SHA256 Credential=" + global_accessKey + "/20130524/us-east-1/s3/aws4_request,"
                 + "SignedHeaders=" + signedHeaders + ",Signature=" + signature);
    // Version 4 dates the request in its own field only.
    QCOMPARE(header.contains("Date"), fields.contains("Date"));
}

void TestSignatureV4::canonicalQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("canonical");

    QTest::newRow("sorted, bare name gets =") << "versions&prefix=a&delimiter=%2F" << QByteArray("delimiter=%2F&prefix=a&versions=");
    QTest::newRow("leading empty item") << "&prefix=dir/sub/&max-keys=1000" << QByteArray("max-keys=1000&prefix=dir%2Fsub%2F");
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
    QTest::addColumn<int>("provider");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("resent");
    QTest::addColumn<int>("versionAfter");
    QTest::addColumn<QByteArray>("regionAfter");

    const int amazon = AbstractAccount::AmazonS3Provider;
    const int automatic = SignatureSettings::Automatic;
    const int v4 = SignatureSettings::Version4;
    const int get = HttpRequestHeader::GetMethod;
    const int head = HttpRequestHeader::HeadMethod;
    const QByteArray bad = "HTTP/1.1 400 Bad Request\r\n";
    const QByteArray malformed = "<Error><Code>AuthorizationHeaderMalformed</Code><Message>wrong region"
                                 "</Message><Region>eu-west-3</Region></Error>";

    QTest::newRow("V2 refused: V4") << amazon << automatic << get << bad + global_xmlHead << global_v4Required
                                    << true << 4 << QByteArray("us-east-1");
    QTest::newRow("bare 400 to a HEAD: V4") << amazon << automatic << head << bad << QByteArray() << true << 4
                                            << QByteArray("us-east-1");
    QTest::newRow("HEAD refused with the region header")
        << amazon << automatic << head << bad + "x-amz-bucket-region: ap-south-1\r\n" << QByteArray() << true
        << 4 << QByteArray("ap-south-1");
    QTest::newRow("wrong region named in the document")
        << amazon << v4 << get << bad + global_xmlHead << malformed << true << 4 << QByteArray("eu-west-3");
    QTest::newRow("permanent redirect names the region's host")
        << amazon << v4 << get << "HTTP/1.1 301 Moved Permanently\r\n" + global_xmlHead
        << QByteArray("<Error><Code>PermanentRedirect</Code><Endpoint>b.s3.eu-central-1.amazonaws.com"
                      "</Endpoint></Error>")
        << true << 4 << QByteArray("eu-central-1");
    QTest::newRow("V2 asked for: stays V2") << amazon << int(SignatureSettings::Version2) << get
                                            << bad + global_xmlHead << global_v4Required << false << 2
                                            << QByteArray("us-east-1");
    QTest::newRow("Google keeps its scheme") << int(AbstractAccount::GoogleStorageProvider) << automatic << get
                                             << bad + global_xmlHead << global_v4Required << false << 2
                                             << QByteArray("us-east-1");
    QTest::newRow("access denied is no signature matter")
        << amazon << automatic << get << "HTTP/1.1 403 Forbidden\r\n" + global_xmlHead
        << QByteArray("<Error><Code>AccessDenied</Code></Error>") << false << 2 << QByteArray("us-east-1");
    QTest::newRow("hostile region is not taken")
        << amazon << v4 << get << bad + global_xmlHead
        << QByteArray("<Error><Code>AuthorizationHeaderMalformed</Code><Region>../x y</Region></Error>") << false
        << 4 << QByteArray("us-east-1");
    QTest::newRow("region already used: no loop")
        << amazon << v4 << get << bad + global_xmlHead
        << QByteArray("<Error><Code>AuthorizationHeaderMalformed</Code><Region>us-east-1</Region></Error>")
        << false << 4 << QByteArray("us-east-1");
}

void TestSignatureV4::refusals()
{
    QFETCH(int, provider);
    QFETCH(int, choice);
    QFETCH(int, method);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(bool, resent);
    QFETCH(int, versionAfter);
    QFETCH(QByteArray, regionAfter);

    const QSharedPointer<AbstractAccount> owner =
        account(AbstractAccount::Provider(provider), SignatureSettings::Choice(choice));
    const QSharedPointer<AbstractBucket> bucket = Driver::createBucketItem("b", QDateTime(), owner);
    TestObjectOperation op(nullptr, object(bucket, "k"), HttpRequestHeader::Method(method));
    signAndAnswer(op, head + "\r\n", body);

    QCOMPARE(WebRetryPolicy::decide(&op) == WebRetryPolicy::Resend, resent);
    QCOMPARE(SignatureSettings::versionFor(owner), versionAfter);
    QCOMPARE(SignatureSettings::of(owner)->region("b"), regionAfter);
    // Another bucket of the account keeps the region it had.
    QCOMPARE(SignatureSettings::of(owner)->region("other"), QByteArray("us-east-1"));
    if (resent) {
        op.makeRequestHeader();
        QCOMPARE(op.httpRequestHeader().field("Authorization").value().left(16), QByteArray("AWS4-HMAC-SHA256"));
        QVERIFY(op.httpRequestHeader().field("Authorization").value().contains("/" + regionAfter + "/s3/"));
    }
}

void TestSignatureV4::concurrentRefusalsSwitchOnceAndDoNotCount()
{
    const QSharedPointer<AbstractAccount> owner =
        account(AbstractAccount::AmazonS3Provider, SignatureSettings::Automatic);
    const QSharedPointer<AbstractBucket> bucket = Driver::createBucketItem("b", QDateTime(), owner);
    ListShellOperation group;
    auto* first = new TestObjectOperation(nullptr, object(bucket, "one"));
    auto* second = new TestObjectOperation(nullptr, object(bucket, "two"));
    group.append(first);
    group.append(second);
    // Both went out with Version 2 before either answer came back.
    const QByteArray refusal = "HTTP/1.1 400 Bad Request\r\n" + global_xmlHead + "\r\n";
    signAndAnswer(*first, refusal, global_v4Required);
    signAndAnswer(*second, refusal, global_v4Required);

    QVERIFY(group.prepareNextOperation(first));
    QVERIFY(group.prepareNextOperation(second));
    QCOMPARE(group.operationCount(), 2);
    for (int row = 0; row < 2; ++row) {
        AbstractOperation* resend = group.operationAt(row);
        QVERIFY(resend != first && resend != second);
        QCOMPARE(resend->errorCounter(), 0);
        QVERIFY(resend->error().isNull());
    }
    // Reported once, on the request that made the move.
    const QByteArray note = "asks for AWS4-HMAC-SHA256";
    QCOMPARE(group.operationAt(0)->log().count(note), 1);
    QCOMPARE(group.operationAt(1)->log().count(note), 0);
}

QTEST_GUILESS_MAIN(TestSignatureV4)
#include "tst_signaturev4.moc"
