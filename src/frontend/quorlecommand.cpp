#include "frontend/quorlecommand.h"

#include "frontend/quorleop.h"
#include "frontend/syncoptionparser.h"
#include "items/driver.h"

namespace {
// The host shown in the help's examples for a Connectria store.
const char* const global_connectriaExampleHost = "s3.connectria.com";
} // namespace

QuorleCommand::QuorleCommand() = default;

AbstractAccount::Provider QuorleCommand::chooseProvider() const
{
    const QLatin1String google("gs://");
    if (m_source.startsWith(google, Qt::CaseInsensitive) || m_destination.startsWith(google, Qt::CaseInsensitive))
        return AbstractAccount::GoogleStorageProvider;
    if (endPoint().isNull())
        return AbstractAccount::AmazonS3Provider;
    return Driver::providerFromDomain(endPoint());
}

// A port written in a cloud path ("s3://bucket:8080/x") wins over "--port".
int QuorleCommand::accountPort() const
{
    return Driver::explicitPort(port(), {m_source, m_destination});
}

// The paths are read ahead with the sync reader's own walk, so that a line it
// would reject still gets the key complaint first when a store is named.
bool QuorleCommand::needsStore(const QStringList& rest) const
{
    const QStringList paths = SyncOptionParser::paths(rest);
    return paths.size() < 2 || QuorleOp::reachesStore(paths.at(0), paths.at(1));
}

void QuorleCommand::start()
{
    TransferSettings settings;
    settings.clientSideEncryption = clientSideEncryption();
    settings.serverSideEncryption = serverSideEncryption();
    settings.storageDirective = storageOption();
    settings.multipart = multipartOpt();
    settings.decryptionPasswords = decryptionPasswords();
    auto* op = new QuorleOp(nullptr, m_source, m_destination, m_syncJob, settings, port());
    execute(op, chooseProvider());
}

void QuorleCommand::showVersion()
{
    print(QStringLiteral("quorle v1.31"));
    Command::showVersion();
}

void QuorleCommand::showHelp()
{
    const QString connectria = QLatin1String(global_connectriaExampleHost);
    printLines({QStringLiteral("quorle [options] source destination"), QString(), QStringLiteral("OPTIONS :")});
    Command::showHelp();
    printLines({
        QStringLiteral("-h --hidden-files             Include hidden files."),
        QStringLiteral("-s --system-files             Include system files."),
        QStringLiteral("-l --symbolic-links           Do not ignore symbolic links."),
        QStringLiteral("   --keep-new                 If a file exists in the source and target"),
        QStringLiteral("                              folders, do not replace the target file if it is"),
        QStringLiteral("                              newer than the source file."),
        QStringLiteral("   --dont-delete              If a file exists in the target folder but not the"),
        QStringLiteral("                              source, do not delete the target file."),
        QStringLiteral("   --dont-add                 If a file exists in the source folder but not the"),
        QStringLiteral("                              target, do not copy the source file."),
        QStringLiteral("   --dont-replace             If a file exists in the source and target"),
        QStringLiteral("                              folders, do not replace the target file."),
        QStringLiteral("-n --dry-run                  Show what the run would change and why;"),
        QStringLiteral("                              change nothing."),
        QString(),
        QStringLiteral("Filters"),
        QStringLiteral("   --include-cs-filename GLOB Include files with names matching GLOB."),
        QStringLiteral("                              Matching is case-sensitive."),
        QStringLiteral("   --include-ci-filename GLOB Include files with names matching GLOB."),
        QStringLiteral("                              Matching is case-insensitive."),
        QStringLiteral("   --exclude-cs-filename GLOB Exclude files with names matching GLOB."),
        QStringLiteral("                              Matching is case-sensitive."),
        QStringLiteral("   --exclude-ci-filename GLOB Exclude files with names matching GLOB."),
        QStringLiteral("                              Matching is case-insensitive."),
        QString(),
        QStringLiteral("   --include-cs-filepath GLOB Include files with paths matching GLOB."),
        QStringLiteral("                              Matching is case-sensitive."),
        QStringLiteral("   --include-ci-filepath GLOB Include files with paths matching GLOB."),
        QStringLiteral("                              Matching is case-insensitive."),
        QStringLiteral("   --exclude-cs-filepath GLOB Exclude files with paths matching GLOB."),
        QStringLiteral("                              Matching is case-sensitive."),
        QStringLiteral("   --exclude-ci-filepath GLOB Exclude files with paths matching GLOB."),
        QStringLiteral("                              Matching is case-insensitive."),
        QString(),
        QStringLiteral("                              A file is synchronized only if it matches at"),
        QStringLiteral("                              least one file inclusion filter and does not"),
        QStringLiteral("                              match any file exclusion filter. If no inclusion"),
        QStringLiteral("                              filters are specified, all files are included."),
        QString(),
        QStringLiteral("                              Note that Brindlebox always uses slash (/) as"),
        QStringLiteral("                              separator, not backslash (\\)."),
    });
    showStorageOptions();
    showClientSideEncryptionOptions();
    showServerSideEncruptionOptions();
    printLines({
        QString(),
        QStringLiteral("Example backup script:"),
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("# Sample script with compression / encryption"),
        QStringLiteral("# export http_proxy=http://user:password@proxy.example.com:3128"),
        QStringLiteral("export QUORLES_ACCESS_KEY=myAccessKey"),
        QStringLiteral("export QUORLES_SECRET_KEY=mySecretKey"),
        QStringLiteral("export QUORLES_ENCRYPTION_PASSWORD=myPassword"),
        QStringLiteral("export QUORLES_DECRYPTION_PASSWORD_0=myPassword"),
        QStringLiteral("export QUORLES_DECRYPTION_PASSWORD_1=myOldPassword"),
        QStringLiteral("#"),
        QStringLiteral("#"),
        QStringLiteral("# Local to Google cloud storage"),
        QStringLiteral("# quorle -z -e aes-256-cbc /home/robin/documents/ gs://mybucket/documents/"),
        QStringLiteral("# Google Cloud storage to local"),
        QStringLiteral("# quorle gs://mybucket/documents/ /home/robin/documents/"),
        QStringLiteral("# Local to Connectria"),
        QStringLiteral("# quorle -z -e aes-256-cbc --endpoint ") + connectria
            + QStringLiteral(" /home/robin/documents/ s3://mybucket/documents/"),
        QStringLiteral("# Connectria to local"),
        QStringLiteral("# quorle --endpoint ") + connectria + QStringLiteral(" s3://mybucket/documents/ /home/robin/documents/"),
        QStringLiteral("# Local to Amazon S3"),
        QStringLiteral("quorle -z -e aes-256-cbc /home/robin/documents/ s3://mybucket/documents/"),
        QStringLiteral("# Amazon S3 to local"),
        QStringLiteral("# quorle s3://mybucket/documents/ /home/robin/documents/"),
        QString(),
        QString(),
    });
}
