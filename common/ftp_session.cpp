#include "ftp_session.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <memory>

#include <sys/select.h>

namespace tollvex {

namespace {

// A remote file is uploaded under this name beside its target and renamed over it once whole.
const QString UploadSuffix = QStringLiteral(".tollvex-upload");
const QString AsideSuffix = QStringLiteral(".tollvex-old");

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
    FtpOutcome outcome{Status{}, {}, job.folder};
    switch (job.operation.kind) {
    case FtpOperation::Kind::ChangeFolder:
        outcome.status = changeFolder(job, outcome.folder);
        break;
    case FtpOperation::Kind::Get:
        outcome.status = get(job);
        break;
    case FtpOperation::Kind::Put:
        outcome.status = put(job);
        break;
    case FtpOperation::Kind::Rename:
        outcome.status = rename(job);
        break;
    case FtpOperation::Kind::List:
        outcome.status = list(job, outcome.data);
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
    return outcome;
}

Status FtpSession::changeFolder(const FtpJob& job, QString& folder)
{
    const QString target = ResolveFtpFolder(job.folder, job.operation.remote);
    // One CWD proves the folder exists; the current folder changes only when it does.
    Request request;
    request.urlPath = FtpUrlPath(target, true);
    request.noBody = true;
    Failure failure;
    const QString action = QStringLiteral("Opening %1 on %2").arg(folderName(target), siteName(job.site));
    if (Status done = perform(job, request, action, failure); !done) {
        if (failure.code == CURLE_REMOTE_ACCESS_DENIED) {
            const QString answer = failure.reply >= 400
                                       ? QStringLiteral(" (the server answered %1)").arg(failure.reply)
                                       : QString();
            return Error{
                action +
                QStringLiteral(" failed: it does not exist there or may not be opened%1.").arg(answer)};
        }
        return done;
    }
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
    request.prepare = [&]() -> Status {
        file = std::make_unique<QSaveFile>(local);
        if (!file->open(QIODevice::WriteOnly)) {
            return Error{action + QStringLiteral(" failed: the local file %1 could not be written (%2).")
                                      .arg(local, file->errorString())};
        }
        m_sink = file.get();
        return {};
    };
    Failure failure;
    Status done = perform(job, request, action, failure);
    m_sink = nullptr;
    if (!done)
        return done;
    // The commit alone does not notice a last write that a full disk refused.
    if (!file->flush() || !file->commit()) {
        return Error{action + QStringLiteral(" failed: the local file %1 could not be written (%2).")
                                  .arg(local, file->errorString())};
    }
    return {};
}

Status FtpSession::put(const FtpJob& job)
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
                                  .arg(local, source.errorString())};
    }
    // The new text arrives under a temporary name; the RNFR/RNTO that follow the upload on the
    // same connection put it in place, so the old file stays whole until the new one is.
    const bool stepAside = m_noRenameOverwrite.count(key) != 0;
    Request upload;
    upload.urlPath = FtpUrlPath(folder + temporary, false);
    upload.upload = true;
    upload.uploadSize = source.size();
    if (!stepAside)
        upload.postQuote = {"RNFR " + remoteBytes(temporary), "RNTO " + remoteBytes(name)};
    upload.prepare = [&]() -> Status {
        if (!source.seek(0)) {
            return Error{action + QStringLiteral(" failed: the local file %1 could not be read (%2).")
                                      .arg(local, source.errorString())};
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
    const auto runQuote = [&](std::vector<QByteArray> commands) {
        Request request = inFolder;
        request.postQuote = std::move(commands);
        Failure ignored;
        return static_cast<bool>(perform(job, request, action, ignored));
    };

    // Quote commands run only after the server confirmed the whole upload: a refused rename
    // means the new file is there but could not be put in place directly.
    if (done ? stepAside : failure.code == CURLE_QUOTE_ERROR) {
        if (putInPlaceSteppingAside(runQuote, name, temporary)) {
            m_noRenameOverwrite.insert(key);
            return {};
        }
        runQuote({"*DELE " + remoteBytes(temporary)});
        return Error{action +
                     QStringLiteral(" failed: the server refused to put the new file in place of the old "
                                    "one, which was left as it was.")};
    }
    if (done)
        return {};
    // The old file is untouched. Remove what arrived of the new one, unless the server stopped
    // answering: waiting for it once more would double the caller's wait.
    if (failure.code != CURLE_OPERATION_TIMEDOUT)
        runQuote({"*DELE " + remoteBytes(temporary)});
    return done;
}

bool FtpSession::putInPlaceSteppingAside(const std::function<bool(std::vector<QByteArray>)>& runQuote,
                                         const QString& name, const QString& temporary)
{
    // For servers that will not rename onto an existing name: the old file steps aside under a
    // third name first and comes back if the new one cannot take its place, so at every moment
    // the site holds the old file or the new one under the real name. A reply that cannot be
    // trusted is answered by putting the old file back.
    const QByteArray target = remoteBytes(name);
    const QByteArray aside = remoteBytes(name + AsideSuffix);
    const std::vector<QByteArray> restore = {"*RNFR " + aside, "*RNTO " + target};
    if (!runQuote({"RNFR " + target, "RNTO " + aside})) {
        runQuote(restore);
        // Perhaps there was no old file to step aside: then the new one goes straight in.
        return runQuote({"RNFR " + remoteBytes(temporary), "RNTO " + target});
    }
    if (!runQuote({"RNFR " + remoteBytes(temporary), "RNTO " + target})) {
        runQuote(restore);
        return false;
    }
    runQuote({"*DELE " + aside});
    return true;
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
                                      .arg(failure.reply)};
        return done;
    }
    return {};
}

Status FtpSession::list(const FtpJob& job, QByteArray& listing)
{
    const QString action = QStringLiteral("Listing %1 on %2").arg(folderName(job.folder), siteName(job.site));
    const QString key = siteKey(job);
    Failure failure;
    if (m_withoutMlsd.count(key) == 0) {
        // MLSD names each entry's type in a fixed form.
        QBuffer reply;
        Request request;
        request.urlPath = FtpUrlPath(job.folder, true);
        request.customCommand = "MLSD";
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
            listing = FormatFtpListing(ParseMlsdListing(reply.data()));
            return {};
        }
        if (failure.code == CURLE_OPERATION_TIMEDOUT || failure.code == CURLE_COULDNT_CONNECT ||
            failure.code == CURLE_LOGIN_DENIED || failure.code == CURLE_REMOTE_ACCESS_DENIED)
            return done;
    }
    // Without MLSD: LIST, read by libcurl's own parser of Unix and DOS listings, which reports
    // each entry's type; skipping every entry downloads nothing.
    std::vector<FtpListingEntry> entries;
    Request request;
    request.urlPath = FtpUrlPath(job.folder, true) + "*";
    request.wildcard = true;
    request.prepare = [&]() -> Status {
        entries.clear();
        m_found = &entries;
        return {};
    };
    Status done = perform(job, request, action, failure);
    m_found = nullptr;
    if (!done)
        return done;
    m_withoutMlsd.insert(key);
    listing = FormatFtpListing(entries);
    return {};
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
        const CURLcode code = performOnce(job, request, attempt > 0, failure);
        m_counters.connectionsOpened += static_cast<std::uint64_t>(m_greetings);
        if (code == CURLE_OK)
            return {};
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
    // Every wait is bounded by the time-out; a transfer as a whole is not, so a large file
    // over a slow link still arrives, but one that stalls fails.
    o.set(CURLOPT_CONNECTTIMEOUT, timeout);
    o.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    o.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    o.set(CURLOPT_LOW_SPEED_TIME, timeout);
    // Few round trips: one CWD to a file's folder, and none when the connection is already
    // there; no SIZE before RETR (the end of the transfer is checked by the 226 reply).
    o.set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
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
    return o.result();
}

Error FtpSession::describe(const QString& action, const FtpJob& job, const Failure& failure) const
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
        cause = job.timeoutSeconds == 1
                    ? QStringLiteral("the server did not answer within 1 second")
                    : QStringLiteral("the server did not answer within %1 seconds").arg(job.timeoutSeconds);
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
    return Error{action + QStringLiteral(" failed: ") + cause + QLatin1Char('.')};
}

QString FtpSession::siteKey(const FtpJob& job) const
{
    return job.site.host + QLatin1Char(':') + QString::number(job.site.effectivePort());
}

size_t FtpSession::onWrite(char* data, size_t size, size_t count, void* self)
{
    auto* session = static_cast<FtpSession*>(self);
    const size_t bytes = size * count;
    session->m_counters.bytesReceived += bytes;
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
            if (line.startsWith("220 "))
                ++session->m_greetings;
            else if (line.startsWith("125 ") || line.startsWith("150 "))
                ++session->m_counters.transfers;
        }
    }
    return 0;
}

int FtpSession::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<FtpSession*>(self)->m_abandon ? 1 : 0;
}

long FtpSession::onChunkBegin(const void* info, void* self, int)
{
    auto* session = static_cast<FtpSession*>(self);
    const auto* file = static_cast<const curl_fileinfo*>(info);
    if (session->m_found && file->filename) {
        const QByteArray name(file->filename);
        if (!IsDotEntry(name))
            session->m_found->push_back({name, file->filetype == CURLFILETYPE_DIRECTORY});
    }
    return CURL_CHUNK_BGN_FUNC_SKIP;
}

} // namespace tollvex
