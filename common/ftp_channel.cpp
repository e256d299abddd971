#include "ftp_channel.h"

#include "certificate_trust.h"
#include "ftp_operation.h"
#include "ftp_session.h"
#include "ftp_url.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tollvex {

// The channel's private state. Settings, results and the busy flag belong to the owner's
// thread; the FtpSession (and with it the libcurl handle) lives on the worker thread, which
// gets each operation as a copy and hands its outcome back through the owner's event queue.
class FtpChannel::Worker {
public:
    Worker()
        : m_thread([this] { serve(); })
    {
    }

    ~Worker()
    {
        m_abandon = true;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(std::function<void(FtpSession&)> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // Owner's thread only.
    FtpSite site;
    QString siteError = QStringLiteral("The FTP address cannot be read: no address is set.");
    quint64 generation = 0; // grows with every new URL, so a late outcome cannot move the new site's folder
    int timeoutSeconds = 60;
    qint64 downloadLimit = 0;
    TlsMode tls = TlsMode::Try;
    bool reuse = true;
    CertificateTrust* trust = nullptr;
    bool busy = false;
    Status last;
    bool lastRefusedCertificate = false;
    QString notice;
    bool wroteInPlace = false;
    QByteArray data;
    qsizetype readPosition = 0;
    QString folder;

    FtpLiveCounters counters;

private:
    void serve()
    {
        FtpSession session(counters, m_abandon);
        for (;;) {
            std::function<void(FtpSession&)> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job(session);
        }
    }

    std::atomic<bool> m_abandon{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(FtpSession&)>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once everything above exists
};

FtpChannel::FtpChannel(QObject* parent)
    : QObject(parent)
    , m_worker(std::make_unique<Worker>())
{
}

// The worker is joined before the QObject part goes, so no outcome can arrive for a
// channel that no longer exists; outcomes already queued are dropped with it.
FtpChannel::~FtpChannel() = default;

void FtpChannel::setUrl(const QString& url)
{
    Worker& w = *m_worker;
    ++w.generation;
    Result<FtpSite> parsed = ParseFtpUrl(url);
    if (!parsed) {
        w.site = FtpSite{};
        w.siteError = parsed.error().message;
        w.folder.clear();
        return;
    }
    w.site = parsed.value();
    w.siteError.clear();
    w.folder = w.site.folder;
}

QString FtpChannel::url() const
{
    return m_worker->siteError.isEmpty() ? DescribeFtpSite(m_worker->site) : QString();
}

void FtpChannel::setProtocol(Protocol protocol)
{
    m_worker->site.secure = protocol == Protocol::Ftps;
}

void FtpChannel::setRemotePort(int port)
{
    if (port >= 1 && port <= 65535)
        m_worker->site.port = port;
    else
        m_worker->siteError = QStringLiteral("The FTP port %1 is not a number from 1 to 65535.").arg(port);
}

void FtpChannel::setUserName(const QString& user)
{
    m_worker->site.user = user.toUtf8();
    m_worker->site.hasAccount = !user.isEmpty();
}

void FtpChannel::setPassword(const QString& password)
{
    m_worker->site.password = password.toUtf8();
}

void FtpChannel::setAccessType(int) {}

void FtpChannel::setRequestTimeout(int seconds)
{
    m_worker->timeoutSeconds = seconds > 0 ? seconds : 60;
}

void FtpChannel::setDownloadLimit(qint64 bytes)
{
    m_worker->downloadLimit = bytes > 0 ? bytes : 0;
}

void FtpChannel::setTlsMode(TlsMode mode)
{
    m_worker->tls = mode;
}

void FtpChannel::setReuseConnections(bool reuse)
{
    m_worker->reuse = reuse;
}

void FtpChannel::setCertificateTrust(CertificateTrust* trust)
{
    m_worker->trust = trust;
}

bool FtpChannel::Execute(const QString& operation)
{
    Worker& w = *m_worker;
    if (w.busy)
        return false;
    w.data.clear();
    w.readPosition = 0;
    w.lastRefusedCertificate = false;
    w.notice.clear();
    w.wroteInPlace = false;

    Result<FtpOperation> parsed = ParseFtpOperation(operation);
    if (!parsed || !w.siteError.isEmpty()) {
        w.last = parsed ? Error{w.siteError, ErrorKind::BadValue}
                        : Error{parsed.error().message, ErrorKind::BadValue};
        Q_EMIT StateChanged(Failed);
        return false;
    }
    w.busy = true;
    dispatch(jobFor(parsed.value()), w.generation, true);
    return true;
}

bool FtpChannel::Connect()
{
    Worker& w = *m_worker;
    if (w.busy || !w.siteError.isEmpty())
        return false;
    // A "cd" to the folder it is in: the log-in, and nothing more.
    w.busy = true;
    dispatch(jobFor({FtpOperation::Kind::ChangeFolder, QStringLiteral("."), {}, {}}), w.generation, false);
    return true;
}

FtpJob FtpChannel::jobFor(const FtpOperation& operation) const
{
    const Worker& w = *m_worker;
    FtpJob job{operation, w.site, w.folder, w.timeoutSeconds, w.tls, w.reuse, w.downloadLimit, {}, {}};
    if (!job.operation.local.isEmpty())
        job.operation.local = QDir::current().absoluteFilePath(job.operation.local);
    if (w.trust) {
        job.caFile = w.trust->caFile();
        job.pins = w.trust->pinsFor(TrustKey(w.site.host, w.site.effectivePort()));
    }
    return job;
}

void FtpChannel::dispatch(const FtpJob& job, quint64 generation, bool mayAsk)
{
    m_worker->post([this, job, generation, mayAsk](FtpSession& session) {
        FtpOutcome outcome = session.run(job);
        QMetaObject::invokeMethod(
            this,
            [this, job, generation, mayAsk, outcome = std::move(outcome)]() mutable {
                Worker& w = *m_worker;
                if (outcome.refused && w.trust && mayAsk) {
                    const QString site = TrustKey(job.site.host, job.site.effectivePort());
                    const Status admitted = w.trust->admit(site, outcome.refused->certificate);
                    if (admitted) {
                        FtpJob again = job;
                        again.pins = w.trust->pinsFor(site);
                        dispatch(again, generation, false);
                        return;
                    }
                    outcome.status = Error{outcome.refused->action + QStringLiteral(" failed: ") +
                                               admitted.error().message + QLatin1Char('.'),
                                           ErrorKind::CertificateRefused};
                }
                // Refused before anything was sent, whatever the TLS layer called it.
                if (!outcome.status && outcome.refused)
                    outcome.status = Error{outcome.status.error().message, ErrorKind::CertificateRefused};
                w.busy = false;
                w.last = outcome.status;
                w.lastRefusedCertificate = !outcome.status && outcome.refused.has_value();
                w.notice = outcome.notice;
                w.wroteInPlace = outcome.wroteInPlace;
                w.data = outcome.data;
                w.readPosition = 0;
                if (generation == w.generation)
                    w.folder = outcome.folder;
                Q_EMIT StateChanged(outcome.status ? Completed : Failed);
            },
            Qt::QueuedConnection);
    });
}

bool FtpChannel::StillExecuting() const
{
    return m_worker->busy;
}

QString FtpChannel::GetChunk(int size)
{
    Worker& w = *m_worker;
    if (size <= 0)
        return {};
    const QByteArray chunk = w.data.mid(w.readPosition, size);
    w.readPosition += chunk.size();
    // 8-bit text: every byte becomes the character of the same code, so nothing is lost.
    return QString::fromLatin1(chunk);
}

Status FtpChannel::lastResult() const
{
    return m_worker->last;
}

bool FtpChannel::lastRefusedCertificate() const
{
    return m_worker->lastRefusedCertificate;
}

QString FtpChannel::lastNotice() const
{
    return m_worker->notice;
}

bool FtpChannel::lastPutWroteInPlace() const
{
    return m_worker->wroteInPlace;
}

FtpCounters FtpChannel::counters() const
{
    const FtpLiveCounters& c = m_worker->counters;
    return {c.commandsSent.load(), c.connectionsOpened.load(), c.transfers.load(), c.bytesReceived.load(),
            c.bytesSent.load()};
}

QString FtpChannel::currentFolder() const
{
    return m_worker->folder;
}

Status RunFtpCommand(FtpChannel& channel, const QString& operation)
{
    if (channel.StillExecuting())
        return Error{
            QStringLiteral("The FTP operation \"%1\" was not started: the previous one is still running.")
                .arg(operation)};
    const QPointer<FtpChannel> alive(&channel);
    if (!channel.Execute(operation))
        return channel.lastResult();
    // The outcome arrives as an event, so waiting for more events cannot miss it.
    while (alive && alive->StillExecuting())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!alive)
        return Error{QStringLiteral("The FTP operation \"%1\" ended with its channel.").arg(operation)};
    return channel.lastResult();
}

} // namespace tollvex
