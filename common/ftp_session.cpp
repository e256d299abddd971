#include "ftp_session.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

#include <sys/select.h>

namespace tollvex {

namespace {

// A remote file is uploaded under this name beside its target and renamed over it once whole.
const QString UploadSuffix = QStringLiteral(".tollvex-upload");
const QString AsideSuffix = QStringLiteral(".tollvex-old");

// A folder here holds a few dozen entries; a listing longer than this comes from a server that
// does not stop sending.
constexpr qint64 ListingLimit = 1024 * 1024;

QString sizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes >= MiB && bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString secondsText(int seconds)
{
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString withoutFullStop(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The size a 150 or 125 reply announces as "(N bytes)", or -1.
qint64 announcedSize(const QByteArray& line)
{
    const qsizetype end = line.indexOf(" bytes)");
    const qsizetype open = end < 0 ? -1 : line.lastIndexOf('(', end);
    if (open < 0)
        return -1;
    bool number = false;
    const qint64 size = line.mid(open + 1, end - open - 1).toLongLong(&number);
    return number && size >= 0 ? size : -1;
}

QByteArray remoteBytes(const QString& name)
{
    return name.toLatin1();
}

QString siteName(const FtpSite& site)
{
    const int defaultPort = site.secure ? 990 : 21;
    return site.effectivePort() == defaultPort
               ? site.host
               : site.host + QLatin1Char(':') + QString::number(site.effectivePort());
}

QString folderName(const QString& folder)
{
    return folder.isEmpty() ? QStringLiteral("the login folder") : QStringLiteral("the folder ") + folder;
}

// A request that failed this way on a reused connection most likely met a connection the
// server had closed while it was idle; a new connection is worth one more try.
bool looksLikeDroppedConnection(CURLcode code, long reply)
{
    switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return reply == 421;
    }
}

// A rename the server refused for good, as it does for an account that may not rename, rather
// than one that broke off or met a reply that means nothing.
bool refusedForGood(CURLcode code, long reply)
{
    return code == CURLE_QUOTE_ERROR &&
           (reply == 502 || reply == 530 || reply == 532 || reply == 550 || reply == 553);
}

// Which failure a libcurl result stands for. libcurl reports a 550 to RETR or SIZE as a file
// not found, and any refused command sent after the transfer as a quote error.
ErrorKind KindOfFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return ErrorKind::SiteUnreachable;
    case CURLE_LOGIN_DENIED:
        return ErrorKind::LoginRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return ErrorKind::CertificateRefused;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return ErrorKind::FileMissing;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
        return ErrorKind::CommandRefused;
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_ABORTED_BY_CALLBACK:
        return ErrorKind::TransferFailed;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        return ErrorKind::LocalFile;
    default:
        return ErrorKind::Other;
    }
}

// Splits "a/b/c" into "a/b/" and "c"; a bare name has no folder part.
std::pair<QString, QString> splitFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {path.left(slash + 1), path.mid(slash + 1)};
}

class OptionSetter {
public:
    explicit OptionSetter(CURL* curl)
        : m_curl(curl)
    {
    }
    template <typename T> void set(CURLoption option, T value)
    {
        if (m_result == CURLE_OK)
            m_result = curl_easy_setopt(m_curl, option, value);
    }
    CURLcode result() const { return m_result; }

private:
    CURL* m_curl;
    CURLcode m_result = CURLE_OK;
};

} // namespace

FtpSession::FtpSession(FtpLiveCounters& counters, const std::atomic<bool>& abandon)
    : m_counters(counters)
    , m_abandon(abandon)
{
}

FtpSession::~FtpSession() = default;

FtpOutcome FtpSession::run(const FtpJob& job)
{
    // A program download may be large over a slow link; its caller bounds its pace instead. Every
    // other operation carries little, so the time-out bounds it as a whole.
    const bool wholeUnbounded = job.operation.kind == FtpOperation::Kind::Get && job.downloadLimit == 0;
    m_deadline = wholeUnbounded ? std::chrono::steady_clock::time_point::max()
                                : std::chrono::steady_clock::now() + std::chrono::seconds(job.timeoutSeconds);
    m_dataMoved = false;
    FtpOutcome outcome{Status{}, {}, job.folder, std::nullopt, {}, false};
    m_refused.reset();
    // Entries read by the operation before serve this one only: anything else may change them.
    std::optional<SeenFolder> seen = std::exchange(m_seen, std::nullopt);
    switch (job.operation.kind) {
    case FtpOperation::Kind::ChangeFolder:
        outcome.status = changeFolder(job, outcome.folder, m_seen);
        break;
    case FtpOperation::Kind::Get:
        outcome.status = get(job);
        break;
    case FtpOperation::Kind::Put:
        outcome.status = put(job, outcome);
        break;
    case FtpOperation::Kind::Rename:
        outcome.status = rename(job);
        break;
    case FtpOperation::Kind::List:
        outcome.status = list(job, outcome.data, std::move(seen));
        break;
    case FtpOperation::Kind::Tidy:
        outcome.status = tidy(job, outcome.notice, std::move(seen));
        break;
    case FtpOperation::Kind::Close: {
        // Ending the multi handle ends its connection with QUIT, which libcurl sends through a
        // handle of its own that reports nothing to us; the next operation logs in anew.
        if (m_connected)
            ++m_counters.commandsSent;
        m_multi = CurlMultiHandle();
        m_curl = CurlHandle();
        m_connected = false;
        outcome.folder.clear();
        break;
    }
    }
    outcome.refused = m_refused;
    return outcome;
}

Status FtpSession::changeFolder(const FtpJob& job, QString& folder, std::optional<SeenFolder>& seen)
{
    const QString target = ResolveFtpFolder(job.folder, job.operation.remote);
    const QString action = QStringLiteral("Opening %1 on %2").arg(folderName(target), siteName(job.site));
    // A STAT that lists the folder proves it exists as surely as a CWD, and its entries serve
    // the tidy or the listing that follows; the files in it are then named by absolute path.
    // The current folder changes only when the folder exists.
    const StatReading stated = statFolder(job, target, action);
    if (stated.entries) {
        folder = target;
        seen = SeenFolder{siteKey(job), target, *stated.entries};
        return {};
    }
    Request request;
    request.urlPath = FtpUrlPath(target, true);
    request.noBody = true;
    Failure failure;
    if (Status done = perform(job, request, action, failure); !done) {
        if (failure.code == CURLE_REMOTE_ACCESS_DENIED) {
            const QString answer = failure.reply >= 400
                                       ? QStringLiteral(" (the server answered %1)").arg(failure.reply)
                                       : QString();
            return Error{
                action +
                    QStringLiteral(" failed: it does not exist there or may not be opened%1.").arg(answer),
                ErrorKind::CommandRefused};
        }
        return done;
    }
    // The folder is there, so the STAT that did not list it will not list any folder here.
    if (stated.unusable)
        m_withoutStat.insert(siteKey(job));
    folder = target;
    return {};
}

Status FtpSession::get(const FtpJob& job)
{
    const QString path = JoinFtpPath(job.folder, job.operation.remote);
    const QString& local = job.operation.local;
    const QString action = QStringLiteral("Downloading %1 from %2").arg(path, siteName(job.site));
    // The download goes to a temporary file beside the target that replaces the target only
    // once the server has confirmed the whole file; dropping it removes the temporary file.
    std::unique_ptr<QSaveFile> file;
    Request request;
    request.urlPath = FtpUrlPath(path, false);
    request.noCwd = path.startsWith(QLatin1Char('/'));
    request.receiveLimit = job.downloadLimit;
    request.overLimitCause =
        QStringLiteral("the file there is larger than %1, more than a file of its kind holds")
            .arg(sizeText(job.downloadLimit));
    request.prepare = [&]() -> Status {
        file = std::make_unique<QSaveFile>(local);
        if (!file->open(QIODevice::WriteOnly)) {
            return Error{action + QStringLiteral(" failed: the local file %1 could not be written (%2).")
                                      .arg(local, file->errorString()),
                         ErrorKind::LocalFile};
        }
        m_sink = file.get();
        return {};
    };
    Failure failure;
    Status done = perform(job, request, action, failure);
    m_sink = nullptr;
    if (!done)
        return done;
    // A transfer ends when the server closes the data connection, which a broken one does too; a
    // size the server announced tells a whole file from a cut one.
    if (m_announced >= 0 && m_received != m_announced) {
        return Error{action +
                         QStringLiteral(" failed: the server announced %1 bytes but sent %2, so the file "
                                        "arrived incomplete.")
                             .arg(m_announced)
                             .arg(m_received),
                     ErrorKind::TransferFailed};
    }
    // The commit alone does not notice a last write that a full disk refused.
    if (!file->flush() || !file->commit()) {
        return Error{action + QStringLiteral(" failed: the local file %1 could not be written (%2).")
                                  .arg(local, file->errorString()),
                     ErrorKind::LocalFile};
    }
    return {};
}

Status FtpSession::put(const FtpJob& job, FtpOutcome& outcome)
{
    const QString& local = job.operation.local;
    const QString path = JoinFtpPath(job.folder, job.operation.remote);
    const auto [folder, name] = splitFolder(path);
    const QString temporary = name + UploadSuffix;
    const QString action = QStringLiteral("Uploading %1 to %2").arg(path, siteName(job.site));
    const QString key = siteKey(job);

    QFile source(local);
    if (!source.open(QIODevice::ReadOnly)) {
        return Error{action + QStringLiteral(" failed: the local file %1 could not be read (%2).")
                                  .arg(local, source.errorString()),
                     ErrorKind::LocalFile};
    }
    if (m_noRename.count(key) != 0)
        return putDirectly(job, source, folder, name, action, outcome);
    // The new text arrives under a temporary name; the RNFR/RNTO that follow the upload on the
    // same connection put it in place, so the old file stays whole until the new one is.
    const bool stepAside = m_noRenameOverwrite.count(key) != 0;
    Request upload;
    upload.urlPath = FtpUrlPath(folder + temporary, false);
    upload.upload = true;
    upload.uploadSize = source.size();
    // In a folder named from the root the upload and its renames name whole paths, with no CWD.
    upload.noCwd = folder.startsWith(QLatin1Char('/'));
    const QString named = upload.noCwd ? folder : QString();
    if (!stepAside)
        upload.postQuote = {"RNFR " + remoteBytes(named + temporary), "RNTO " + remoteBytes(named + name)};
    upload.prepare = [&]() -> Status {
        if (!source.seek(0)) {
            return Error{action + QStringLiteral(" failed: the local file %1 could not be read (%2).")
                                      .arg(local, source.errorString()),
                         ErrorKind::LocalFile};
        }
        m_source = &source;
        return {};
    };
    Failure failure;
    Status done = perform(job, upload, action, failure);
    m_source = nullptr;

    Request inFolder;
    inFolder.urlPath = FtpUrlPath(folder, true);
    inFolder.noBody = true;
    const QuoteRunner runQuote = [&](std::vector<QByteArray> commands) {
        Request request = inFolder;
        request.postQuote = std::move(commands);
        Failure result;
        // The failure itself tells what happened; the message is not needed.
        (void)perform(job, request, action, result);
        return result;
    };
    const QByteArray removeUpload = "*DELE " + remoteBytes(temporary);

    if (done && !stepAside)
        return {};
    // Quote commands run only after the server confirmed the whole upload: a refused rename
    // means the new file is there but could not be put in place directly.
    if (!done && failure.code != CURLE_QUOTE_ERROR) {
        // The old file is untouched. What arrived of the new one goes; should the server be
        // gone, the next tidy of the folder removes it.
        runQuote({removeUpload});
        return done;
    }
    const QString aside = name + AsideSuffix;
    switch (putInPlaceSteppingAside(runQuote, name, temporary)) {
    case Placing::Placed:
        m_noRenameOverwrite.insert(key);
        return {};
    case Placing::RenamesRefused:
        runQuote({removeUpload});
        m_noRename.insert(key);
        return putDirectly(job, source, folder, name, action, outcome);
    case Placing::OldInPlace:
        runQuote({removeUpload});
        return Error{action +
                         QStringLiteral(" failed: the server refused to put the new file in place; the old "
                                        "one is still there, unchanged."),
                     ErrorKind::CommandRefused};
    case Placing::OldAside:
        runQuote({removeUpload});
        return Error{action +
                         QStringLiteral(" failed: the server refused to put the new file in place, and to "
                                        "put the old one back; the old file is kept there as %1, and "
                                        "the next load puts it back.")
                             .arg(aside),
                     ErrorKind::CommandRefused};
    case Placing::Uncertain:
        break;
    }
    return Error{action + QStringLiteral(" failed: the connection broke while the new file was being put in "
                                         "place. The server holds the old or the new file as %1, or the old "
                                         "one as %2, which the next load puts back.")
                              .arg(name, aside),
                 ErrorKind::SiteUnreachable};
}

FtpSession::Placing FtpSession::putInPlaceSteppingAside(const QuoteRunner& runQuote, const QString& name,
                                                        const QString& temporary)
{
    // For servers that will not rename onto an existing name: the old file steps aside under a
    // third name first and comes back if the new one cannot take its place, so the site holds
    // the old file or the new one under the real name, or the old one aside while the renames
    // run; a client that dies then leaves it to the next tidy of the folder.
    const QByteArray target = remoteBytes(name);
    const QByteArray aside = remoteBytes(name + AsideSuffix);
    const QByteArray upload = remoteBytes(temporary);
    const Failure away = runQuote({"RNFR " + target, "RNTO " + aside});
    if (away.code != CURLE_OK && away.code != CURLE_QUOTE_ERROR) {
        // No answer: the old file may have stepped aside all the same.
        runQuote({"*RNFR " + aside, "*RNTO " + target});
        return Placing::Uncertain;
    }
    if (away.code == CURLE_QUOTE_ERROR) {
        // Perhaps there is no old file to step aside: then the new one goes straight in.
        const Failure in = runQuote({"RNFR " + upload, "RNTO " + target});
        if (in.code == CURLE_OK)
            return Placing::Placed;
        // Neither name may be renamed, onto a free name or not: the account may not rename.
        if (refusedForGood(away.code, away.reply) && refusedForGood(in.code, in.reply))
            return Placing::RenamesRefused;
        return in.code == CURLE_QUOTE_ERROR ? Placing::OldInPlace : Placing::Uncertain;
    }
    const Failure in = runQuote({"RNFR " + upload, "RNTO " + target});
    if (in.code == CURLE_OK) {
        runQuote({"*DELE " + aside});
        return Placing::Placed;
    }
    const Failure back = runQuote({"RNFR " + aside, "RNTO " + target});
    if (back.code == CURLE_OK)
        return Placing::OldInPlace;
    return in.code == CURLE_QUOTE_ERROR && back.code == CURLE_QUOTE_ERROR ? Placing::OldAside
                                                                          : Placing::Uncertain;
}

Status FtpSession::putDirectly(const FtpJob& job, QFile& source, const QString& folder, const QString& name,
                               const QString& action, FtpOutcome& outcome)
{
    // The server lets the account write but not rename: the only way left is to write the file
    // itself. What the server kept is checked against what was sent, and sent once more on a
    // difference; should that fail too, the file there may be cut, and the caller still holds
    // the text it sent.
    outcome.wroteInPlace = true;
    const QString how =
        QStringLiteral("%1 does not allow renaming files, so %2 was written in place instead of "
                       "beside it and renamed")
            .arg(siteName(job.site), name);
    const QString atRisk = QStringLiteral("; %1 there may now be incomplete.").arg(name);
    Request upload;
    upload.urlPath = FtpUrlPath(folder + name, false);
    upload.upload = true;
    upload.uploadSize = source.size();
    upload.prepare = [&]() -> Status {
        if (!source.seek(0)) {
            return Error{action + QStringLiteral(" failed: the local file %1 could not be read (%2).")
                                      .arg(source.fileName(), source.errorString()),
                         ErrorKind::LocalFile};
        }
        m_source = &source;
        return {};
    };
    qint64 kept = -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Failure failure;
        const Status sent = perform(job, upload, action, failure);
        m_source = nullptr;
        if (!sent)
            return Error{withoutFullStop(sent.error().message) + QStringLiteral(". ") + how + atRisk,
                         sent.error().kind};
        const Result<qint64> size = remoteSize(job, folder, name, action);
        if (!size) {
            return Error{withoutFullStop(size.error().message) + QStringLiteral(". ") + how +
                             QStringLiteral(", and its size there could not be checked") + atRisk,
                         size.error().kind};
        }
        kept = size.value();
        if (kept == source.size()) {
            outcome.notice =
                QStringLiteral("%1 does not allow renaming files, so files there are written in "
                               "place, without the safe way of uploading beside the old file and "
                               "renaming; each one's size there was checked afterwards.")
                    .arg(siteName(job.site));
            return {};
        }
    }
    return Error{action + QStringLiteral(" failed: ") + how +
                     QStringLiteral(", and twice the server kept %1 of the %2 bytes sent")
                         .arg(kept)
                         .arg(source.size()) +
                     atRisk,
                 ErrorKind::TransferFailed};
}

Result<qint64> FtpSession::remoteSize(const FtpJob& job, const QString& folder, const QString& name,
                                      const QString& action)
{
    Request probe;
    probe.urlPath = FtpUrlPath(folder + name, false);
    probe.noBody = true;
    Failure failure;
    // SIZE, which libcurl asks for a request without a body; a server without it is asked for
    // the folder's listing instead.
    if (perform(job, probe, action, failure)) {
        curl_off_t size = -1;
        if (curl_easy_getinfo(m_curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK &&
            size >= 0)
            return static_cast<qint64>(size);
    }
    std::vector<FtpListingEntry> entries;
    if (Status listed = listFolder(job, folder, entries, action); !listed)
        return listed.error();
    for (const FtpListingEntry& entry : entries) {
        if (!entry.folder && entry.name == remoteBytes(name) && entry.size >= 0)
            return entry.size;
    }
    return Error{action +
                     QStringLiteral(" failed: the server tells neither by SIZE nor in its listing how large "
                                    "%1 is there.")
                         .arg(name),
                 ErrorKind::FileMissing};
}

Status FtpSession::rename(const FtpJob& job)
{
    const QString action =
        QStringLiteral("Renaming %1 to %2 in %3 on %4")
            .arg(job.operation.remote, job.operation.newName, folderName(job.folder), siteName(job.site));
    Request request;
    request.urlPath = FtpUrlPath(job.folder, true);
    request.noBody = true;
    request.postQuote = {"RNFR " + remoteBytes(job.operation.remote),
                         "RNTO " + remoteBytes(job.operation.newName)};
    Failure failure;
    if (Status done = perform(job, request, action, failure); !done) {
        if (failure.code == CURLE_QUOTE_ERROR)
            return Error{action + QStringLiteral(" failed: the server refused the rename (it answered %1).")
                                      .arg(failure.reply),
                         ErrorKind::CommandRefused};
        return done;
    }
    return {};
}

Status FtpSession::list(const FtpJob& job, QByteArray& listing, std::optional<SeenFolder> seen)
{
    const QString action = QStringLiteral("Listing %1 on %2").arg(folderName(job.folder), siteName(job.site));
    std::vector<FtpListingEntry> entries;
    if (std::optional<SeenFolder> read = seenFor(job, std::move(seen)))
        entries = std::move(read->entries);
    else if (Status listed = listFolder(job, job.folder, entries, action); !listed)
        return listed;
    listing = FormatFtpListing(entries);
    return {};
}

Status FtpSession::listFolder(const FtpJob& job, const QString& folder, std::vector<FtpListingEntry>& entries,
                              const QString& action)
{
    const QString key = siteKey(job);
    const QString tooLong = QStringLiteral("the listing goes on beyond %1, far more than a folder here holds")
                                .arg(sizeText(ListingLimit));
    Failure failure;
    if (m_withoutMlsd.count(key) == 0) {
        // MLSD names each entry's type in a fixed form.
        QBuffer reply;
        Request request;
        request.urlPath = FtpUrlPath(folder, true);
        request.customCommand = "MLSD";
        request.receiveLimit = ListingLimit;
        request.overLimitCause = tooLong;
        request.prepare = [&]() -> Status {
            reply.close();
            reply.setData(QByteArray());
            reply.open(QIODevice::WriteOnly);
            m_sink = &reply;
            return {};
        };
        Status done = perform(job, request, action, failure);
        m_sink = nullptr;
        if (done) {
            entries = ParseMlsdListing(reply.data());
            return {};
        }
        if (m_overLimit || failure.code == CURLE_OPERATION_TIMEDOUT ||
            failure.code == CURLE_COULDNT_CONNECT || failure.code == CURLE_LOGIN_DENIED ||
            failure.code == CURLE_REMOTE_ACCESS_DENIED)
            return done;
    }
    return listParsedByLibcurl(job, folder, entries, action, tooLong);
}

Status FtpSession::listParsedByLibcurl(const FtpJob& job, const QString& folder,
                                       std::vector<FtpListingEntry>& entries, const QString& action,
                                       const QString& tooLong)
{
    // Without MLSD: LIST, read by libcurl's own parser of Unix and DOS listings, which reports
    // each entry's type; skipping every entry downloads nothing.
    Failure failure;
    Request request;
    request.urlPath = FtpUrlPath(folder, true) + "*";
    request.wildcard = true;
    request.receiveLimit = ListingLimit;
    request.overLimitCause = tooLong;
    request.prepare = [&]() -> Status {
        entries.clear();
        m_found = &entries;
        return {};
    };
    Status done = perform(job, request, action, failure);
    m_found = nullptr;
    if (!done)
        return done;
    m_withoutMlsd.insert(siteKey(job));
    return {};
}

Status FtpSession::tidy(const FtpJob& job, QString& notice, std::optional<SeenFolder> seen)
{
    // What an upload interrupted by a dropped link or a closed client leaves: the new text under
    // the upload name, and on servers that will not rename onto a name, perhaps the old file
    // stepped aside. An old file aside whose real name is free is the last whole text: it goes
    // back. One beside a file of its real name is stale and goes; it never replaces a current file.
    const QString where = QStringLiteral("%1 on %2").arg(folderName(job.folder), siteName(job.site));
    const QString action = QStringLiteral("Looking for files an interrupted upload left in %1").arg(where);
    std::vector<FtpListingEntry> entries;
    if (std::optional<SeenFolder> read = seenFor(job, std::move(seen)))
        entries = std::move(read->entries);
    else if (Status listed = readFolder(job, entries, action); !listed)
        return listed;
    std::set<QByteArray> files;
    for (const FtpListingEntry& entry : entries) {
        // A name with a line break would end the command that names it early.
        const bool breaks =
            entry.name.contains('\r') || entry.name.contains('\n') || entry.name.contains('\0');
        if (!entry.folder && !breaks)
            files.insert(entry.name);
    }
    const QByteArray upload = remoteBytes(UploadSuffix);
    const QByteArray aside = remoteBytes(AsideSuffix);
    Request inFolder;
    inFolder.urlPath = FtpUrlPath(job.folder, true);
    inFolder.noBody = true;
    std::vector<QByteArray> removals;
    QStringList restored;
    for (const QByteArray& file : files) {
        if (file.size() > upload.size() && file.endsWith(upload)) {
            removals.push_back("*DELE " + file);
            continue;
        }
        if (file.size() <= aside.size() || !file.endsWith(aside))
            continue;
        const QByteArray name = file.chopped(aside.size());
        if (files.count(name) != 0) {
            removals.push_back("*DELE " + file);
            continue;
        }
        Request back = inFolder;
        back.postQuote = {"RNFR " + file, "RNTO " + name};
        Failure failure;
        if (Status done = perform(job, back, action, failure); !done) {
            return Error{
                QStringLiteral("%1 is missing in %2; its last whole text is kept there as %3, which "
                               "could not be renamed back: %4. Rename it back by hand, or ask the "
                               "admin to.")
                    .arg(QString::fromLatin1(name), where, QString::fromLatin1(file), causeOf(job, failure)),
                ErrorKind::CommandRefused};
        }
        restored << QString::fromLatin1(name) + QStringLiteral(" (from ") + QString::fromLatin1(file) +
                        QLatin1Char(')');
    }
    if (!removals.empty()) {
        Request clear = inFolder;
        clear.postQuote = removals;
        Failure ignored;
        // Leftovers that stay do no harm: the next upload replaces its own, the next tidy tries again.
        (void)perform(job, clear, action, ignored);
    }
    if (!restored.isEmpty()) {
        notice = QStringLiteral("An upload that did not finish had left the old text aside in %1; it was "
                                "put back: %2.")
                     .arg(where, restored.join(QStringLiteral(", ")));
    }
    return {};
}

Status FtpSession::readFolder(const FtpJob& job, std::vector<FtpListingEntry>& entries, const QString& action)
{
    StatReading stated = statFolder(job, job.folder, action);
    if (stated.entries) {
        entries = std::move(*stated.entries);
        return {};
    }
    // A refusal or a reply in another form will not change: the listing from now on. Anything
    // else (a time-out, a dropped link) is left to the listing to report.
    if (stated.unusable)
        m_withoutStat.insert(siteKey(job));
    return listFolder(job, job.folder, entries, action);
}

FtpSession::StatReading FtpSession::statFolder(const FtpJob& job, const QString& folder,
                                               const QString& action)
{
    // Only an absolute path names the folder whatever the server takes as current; a blank or a
    // wildcard could be read as an option or a pattern, and a character beyond Latin-1 would be
    // sent as "?".
    const bool plain =
        folder.startsWith(QLatin1Char('/')) && std::none_of(folder.begin(), folder.end(), [](QChar c) {
            return c.isSpace() || c.unicode() > 0xff || c == QLatin1Char('*') || c == QLatin1Char('?') ||
                   c == QLatin1Char('[');
        });
    if (!plain || m_withoutStat.count(siteKey(job)) != 0)
        return {};
    QList<QByteArray> replies;
    Request request;
    request.urlPath = FtpUrlPath(folder, true);
    request.noBody = true;
    request.noCwd = true;
    request.postQuote = {"STAT " + remoteBytes(folder)};
    request.receiveLimit = ListingLimit;
    request.prepare = [&]() -> Status {
        replies.clear();
        m_replies = &replies;
        return {};
    };
    Failure failure;
    const Status stated = perform(job, request, action, failure);
    m_replies = nullptr;
    StatReading reading;
    if (stated)
        reading.entries = ParseStatListing(replies, remoteBytes(folder));
    reading.unusable = !reading.entries && (stated || failure.code == CURLE_QUOTE_ERROR);
    return reading;
}

std::optional<FtpSession::SeenFolder> FtpSession::seenFor(const FtpJob& job,
                                                          std::optional<SeenFolder> seen) const
{
    if (seen && seen->site == siteKey(job) && seen->folder == job.folder)
        return seen;
    return std::nullopt;
}

Status FtpSession::perform(const FtpJob& job, const Request& request, const QString& action, Failure& failure)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (request.prepare) {
            if (Status ready = request.prepare(); !ready)
                return ready;
        }
        failure = Failure{};
        m_greetings = 0;
        m_received = 0;
        m_overLimit = false;
        m_announced = -1;
        if (millisecondsLeft() <= 0) {
            failure.code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        m_receiveLimit = request.receiveLimit;
        const CURLcode code = performOnce(job, request, attempt > 0, failure);
        m_receiveLimit = 0;
        m_counters.connectionsOpened += static_cast<std::uint64_t>(m_greetings);
        if (code == CURLE_OK)
            return {};
        if (std::optional<PeerCertificate> refused = m_tls.refusedFor(code); refused && !m_refused)
            m_refused = RefusedCertificate{std::move(*refused), action};
        if (m_overLimit)
            return Error{action + QStringLiteral(" failed: ") + request.overLimitCause + QLatin1Char('.'),
                         ErrorKind::TransferFailed};
        const bool reused = m_greetings == 0;
        if (attempt == 0 && reused && looksLikeDroppedConnection(code, failure.reply) && !m_abandon)
            continue;
        break;
    }
    return describe(action, job, failure);
}

CURLcode FtpSession::performOnce(const FtpJob& job, const Request& request, bool freshConnection,
                                 Failure& failure)
{
    if (!m_curl)
        m_curl = CurlHandle();
    if (!m_curl) {
        failure.code = CURLE_FAILED_INIT;
        return failure.code;
    }
    CurlStringList quote;
    for (const QByteArray& command : request.postQuote) {
        if (!quote.append(command)) {
            failure.code = CURLE_OUT_OF_MEMORY;
            return failure.code;
        }
    }
    m_errorText.fill('\0');
    m_tls.reset();
    failure.code = configure(job, request, freshConnection, quote);
    if (failure.code == CURLE_OK)
        failure.code = transfer();
    if (failure.code != CURLE_OK)
        curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &failure.reply);
    return failure.code;
}

// curl_easy_perform's own loop, with one difference: libcurl 7.88 can leave a request with no
// socket to watch and no timer set (right after an EPSV reply that arrived at once), and its
// loop then sleeps a whole second before it connects the data connection. Here such a wait
// lasts a millisecond.
CURLcode FtpSession::transfer()
{
    if (!m_multi)
        m_multi = CurlMultiHandle();
    CURLM* multi = m_multi.get();
    // One control connection: the one of the site before is closed once the new one is up.
    if (!multi || curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURL* curl = m_curl.get();
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0)
            break;
        long waitMs = -1;
        curl_multi_timeout(multi, &waitMs);
        fd_set readable;
        fd_set writable;
        fd_set failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        int highest = -1;
        curl_multi_fdset(multi, &readable, &writable, &failed, &highest);
        if (highest < 0)
            waitMs = std::min(waitMs < 0 ? 1L : waitMs, 1L);
        else if (waitMs < 0 || waitMs > 1000)
            waitMs = 1000;
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    }
    curl_socket_t control = CURL_SOCKET_BAD;
    m_connected =
        curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &control) == CURLE_OK && control != CURL_SOCKET_BAD;
    curl_multi_remove_handle(multi, curl);
    return result;
}

CURLcode FtpSession::configure(const FtpJob& job, const Request& request, bool freshConnection,
                               const CurlStringList& quote)
{
    CURL* curl = m_curl.get();
    // Reset keeps the live connection: the next request reuses it.
    curl_easy_reset(curl);
    const FtpSite& site = job.site;
    const QByteArray url = (site.secure ? QByteArray("ftps://") : QByteArray("ftp://")) +
                           site.host.toLatin1() + ':' + QByteArray::number(site.effectivePort()) + '/' +
                           request.urlPath;
    const bool anonymous = site.user.isEmpty();
    const QByteArray user = anonymous ? QByteArray("anonymous") : site.user;
    const QByteArray password = anonymous ? QByteArray("anonymous@") : site.password;
    const long timeout = job.timeoutSeconds;

    long tls = CURLUSESSL_NONE;
    if (site.secure || job.tls == TlsMode::Require)
        tls = CURLUSESSL_ALL;
    else if (job.tls == TlsMode::Try)
        tls = CURLUSESSL_TRY;

    OptionSetter o(curl);
    o.set(CURLOPT_URL, url.constData());
    o.set(CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    o.set(CURLOPT_USERNAME, user.constData());
    o.set(CURLOPT_PASSWORD, password.constData());
    o.set(CURLOPT_NOSIGNAL, 1L);
    o.set(CURLOPT_ERRORBUFFER, m_errorText.data());
    o.set(CURLOPT_MAXCONNECTS, 1L);
    o.set(CURLOPT_FRESH_CONNECT, freshConnection || !job.reuseConnection ? 1L : 0L);
    o.set(CURLOPT_FORBID_REUSE, job.reuseConnection ? 0L : 1L);
    // Every wait is bounded by the time-out, and so is the operation as a whole: a server that
    // trickles data without end fails as surely as one that stalls.
    o.set(CURLOPT_CONNECTTIMEOUT, timeout);
    o.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    o.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    o.set(CURLOPT_LOW_SPEED_TIME, timeout);
    if (m_deadline != std::chrono::steady_clock::time_point::max())
        o.set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<qint64>(1, millisecondsLeft())));
    // Few round trips: no CWD for a path named from the root, else one CWD to a file's folder
    // and none when the connection is already there; no SIZE before RETR (the end of the transfer is checked
    // by the 226 reply and a size the 150 reply announces).
    o.set(CURLOPT_FTP_FILEMETHOD,
          static_cast<long>(request.noCwd ? CURLFTPMETHOD_NOCWD : CURLFTPMETHOD_SINGLECWD));
    o.set(CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    o.set(CURLOPT_FTP_USE_EPSV, 1L);
    o.set(CURLOPT_USE_SSL, tls);
    o.set(CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    o.set(CURLOPT_VERBOSE, 1L);
    o.set(CURLOPT_DEBUGFUNCTION, &FtpSession::onDebug);
    o.set(CURLOPT_DEBUGDATA, this);
    o.set(CURLOPT_NOPROGRESS, 0L);
    o.set(CURLOPT_XFERINFOFUNCTION, &FtpSession::onProgress);
    o.set(CURLOPT_XFERINFODATA, this);
    o.set(CURLOPT_WRITEFUNCTION, &FtpSession::onWrite);
    o.set(CURLOPT_WRITEDATA, this);
    if (request.noBody)
        o.set(CURLOPT_NOBODY, 1L);
    if (request.upload) {
        o.set(CURLOPT_UPLOAD, 1L);
        o.set(CURLOPT_READFUNCTION, &FtpSession::onRead);
        o.set(CURLOPT_READDATA, this);
        o.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.uploadSize));
    }
    if (!request.customCommand.isEmpty())
        o.set(CURLOPT_CUSTOMREQUEST, request.customCommand.constData());
    if (request.wildcard) {
        o.set(CURLOPT_WILDCARDMATCH, 1L);
        o.set(CURLOPT_CHUNK_BGN_FUNCTION, &FtpSession::onChunkBegin);
        o.set(CURLOPT_CHUNK_DATA, this);
    }
    if (!quote.empty())
        o.set(CURLOPT_POSTQUOTE, quote.get());
    if (m_replies) {
        o.set(CURLOPT_HEADERFUNCTION, &FtpSession::onHeader);
        o.set(CURLOPT_HEADERDATA, this);
    }
    if (o.result() != CURLE_OK)
        return o.result();
    return m_tls.configure(curl, job.caFile, job.pins);
}

Error FtpSession::describe(const QString& action, const FtpJob& job, const Failure& failure) const
{
    return Error{action + QStringLiteral(" failed: ") + causeOf(job, failure) + QLatin1Char('.'),
                 KindOfFailure(failure.code)};
}

QString FtpSession::causeOf(const FtpJob& job, const Failure& failure) const
{
    QString cause;
    switch (failure.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        cause = QStringLiteral("the server's name could not be found");
        break;
    case CURLE_COULDNT_CONNECT:
        cause = QStringLiteral("the server could not be reached");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        cause =
            m_dataMoved && millisecondsLeft() <= 0
                ? QStringLiteral("the transfer did not end within %1").arg(secondsText(job.timeoutSeconds))
                : QStringLiteral("the server did not answer within %1").arg(secondsText(job.timeoutSeconds));
        break;
    case CURLE_LOGIN_DENIED:
        cause = QStringLiteral("the server refused the user name or password");
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        cause = QStringLiteral("the server refused access to the folder");
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        cause = QStringLiteral("the file does not exist there");
        break;
    case CURLE_UPLOAD_FAILED:
        cause = QStringLiteral("the server refused to store the file");
        break;
    case CURLE_QUOTE_ERROR:
        cause = QStringLiteral("the server refused a command");
        break;
    case CURLE_WRITE_ERROR:
        cause = QStringLiteral("the local file could not be written");
        break;
    case CURLE_READ_ERROR:
        cause = QStringLiteral("the local file could not be read");
        break;
    case CURLE_USE_SSL_FAILED:
        cause = QStringLiteral("the server offers no secure (TLS) connection");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        cause = QStringLiteral("the server's certificate could not be verified");
        break;
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        cause = QStringLiteral("the server's certificate is not the one trusted for it");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        cause =
            QStringLiteral("the certificate file %1 ([transfer] ca_file) could not be read").arg(job.caFile);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        cause = QStringLiteral("a secure (TLS) connection could not be set up");
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        cause = QStringLiteral("the connection to the server broke off");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        cause = QStringLiteral("the transfer was stopped");
        break;
    default: {
        // libcurl's own words; it never writes the password into them, but make sure.
        QString detail = QString::fromLatin1(m_errorText.data());
        if (detail.isEmpty())
            detail = QString::fromLatin1(curl_easy_strerror(failure.code));
        if (!job.site.password.isEmpty())
            detail.replace(QString::fromLatin1(job.site.password), QStringLiteral("****"));
        cause = detail;
        break;
    }
    }
    if (failure.reply >= 400)
        cause += QStringLiteral(" (the server answered %1)").arg(failure.reply);
    return cause;
}

QString FtpSession::siteKey(const FtpJob& job) const
{
    return job.site.host + QLatin1Char(':') + QString::number(job.site.effectivePort());
}

qint64 FtpSession::millisecondsLeft() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline -
                                                                 std::chrono::steady_clock::now())
        .count();
}

size_t FtpSession::onWrite(char* data, size_t size, size_t count, void* self)
{
    auto* session = static_cast<FtpSession*>(self);
    const size_t bytes = size * count;
    session->m_counters.bytesReceived += bytes;
    session->m_received += static_cast<qint64>(bytes);
    if (session->m_receiveLimit > 0 && session->m_received > session->m_receiveLimit) {
        session->m_overLimit = true;
        return 0;
    }
    if (!session->m_sink)
        return bytes;
    const qint64 written = session->m_sink->write(data, static_cast<qint64>(bytes));
    return written == static_cast<qint64>(bytes) ? bytes : 0;
}

size_t FtpSession::onRead(char* data, size_t size, size_t count, void* self)
{
    auto* session = static_cast<FtpSession*>(self);
    if (!session->m_source)
        return 0;
    const qint64 read = session->m_source->read(data, static_cast<qint64>(size * count));
    if (read < 0)
        return CURL_READFUNC_ABORT;
    session->m_counters.bytesSent += static_cast<std::uint64_t>(read);
    return static_cast<size_t>(read);
}

int FtpSession::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    auto* session = static_cast<FtpSession*>(self);
    const QByteArray text = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT) {
        // Each command line libcurl sends arrives here, ended by CR LF.
        session->m_counters.commandsSent += static_cast<std::uint64_t>(text.count('\n'));
    } else if (type == CURLINFO_HEADER_IN) {
        // A control connection starts with the server's greeting (220); data connections
        // have none, so this counts control connections only. A 125 or 150 reply opens the
        // data of a transfer.
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith("220 ")) {
                ++session->m_greetings;
            } else if (line.startsWith("125 ") || line.startsWith("150 ")) {
                ++session->m_counters.transfers;
                session->m_announced = announcedSize(line);
            }
        }
    }
    return 0;
}

int FtpSession::onProgress(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* session = static_cast<FtpSession*>(self);
    if (received > 0 || sent > 0)
        session->m_dataMoved = true;
    // A LIST read by libcurl's own parser never reaches onWrite: its bytes are counted here.
    if (session->m_receiveLimit > 0 && received > session->m_receiveLimit) {
        session->m_overLimit = true;
        return 1;
    }
    return session->m_abandon ? 1 : 0;
}

size_t FtpSession::onHeader(char* data, size_t size, size_t count, void* self)
{
    // Every reply line of the request, the listing that STAT sends among them.
    auto* session = static_cast<FtpSession*>(self);
    const size_t bytes = size * count;
    session->m_received += static_cast<qint64>(bytes);
    if (session->m_receiveLimit > 0 && session->m_received > session->m_receiveLimit) {
        session->m_overLimit = true;
        return 0;
    }
    if (session->m_replies)
        session->m_replies->append(QByteArray(data, static_cast<qsizetype>(bytes)));
    return bytes;
}

long FtpSession::onChunkBegin(const void* info, void* self, int)
{
    auto* session = static_cast<FtpSession*>(self);
    const auto* file = static_cast<const curl_fileinfo*>(info);
    if (session->m_found && file->filename) {
        const QByteArray name(file->filename);
        const bool sized = (file->flags & CURLFINFOFLAG_KNOWN_SIZE) != 0;
        if (!IsDotEntry(name))
            session->m_found->push_back({name, file->filetype == CURLFILETYPE_DIRECTORY,
                                         sized ? static_cast<qint64>(file->size) : -1});
    }
    return CURL_CHUNK_BGN_FUNC_SKIP;
}

} // namespace tollvex
