#pragma once

#include "app_config.h"
#include "curl_handle.h"
#include "ftp_listing.h"
#include "ftp_operation.h"
#include "ftp_url.h"
#include "platform/result.h"
#include "tls_peer_check.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QFile;
class QIODevice;

namespace tollvex {

// Figures kept while transfers run, read by the owner at any time.
struct FtpLiveCounters {
    std::atomic<std::uint64_t> commandsSent{0};
    std::atomic<std::uint64_t> connectionsOpened{0};
    std::atomic<std::uint64_t> transfers{0};
    std::atomic<std::uint64_t> bytesReceived{0};
    std::atomic<std::uint64_t> bytesSent{0};
};

// Everything one operation needs, copied from the channel when it is issued.
struct FtpJob {
    FtpOperation operation;
    FtpSite site;            // the account filled in: an empty user logs in anonymously
    QString folder;          // the current remote folder before the operation
    int timeoutSeconds = 60; // bounds every wait, and the operation as a whole
    TlsMode tls = TlsMode::Try;
    bool reuseConnection = true;
    qint64 downloadLimit = 0; // "get": the most bytes a file may have; 0 sets no limit
    QString caFile;           // certificates trusted besides the system's
    QStringList pins;         // when set, the server's key must be one of these and the chain is not verified
};

// A certificate a connection was refused for, before anything was sent over it.
struct RefusedCertificate {
    PeerCertificate certificate;
    QString action; // what the operation was doing, as its error message begins
};

struct FtpOutcome {
    Status status;
    QByteArray data; // "dir": the listing
    QString folder;  // the current remote folder after the operation
    std::optional<RefusedCertificate> refused;
    QString notice;            // what the caller should tell about an operation that went through
    bool wroteInPlace = false; // "put": the remote file itself was written, not a copy beside it
};

// The FTP side of a channel: one libcurl easy handle and the live connection it keeps.
// Lives on the channel's worker thread and is used by that thread alone.
class FtpSession {
public:
    FtpSession(FtpLiveCounters& counters, const std::atomic<bool>& abandon);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    FtpOutcome run(const FtpJob& job);

private:
    // One request to the server. `prepare` runs before every attempt and sets up where the
    // data goes or comes from; it returns an error when the local side cannot take part.
    struct Request {
        QByteArray urlPath;
        bool noBody = false;
        bool upload = false;
        qint64 uploadSize = 0;
        QByteArray customCommand;
        bool wildcard = false;
        std::vector<QByteArray> postQuote;
        std::function<Status()> prepare;
        qint64 receiveLimit = 0; // bytes the request may receive; 0 sets no limit
        QString overLimitCause;  // why more is an error, in the customer's words
        // The commands name absolute paths: libcurl sends no CWD, and its own idea of the
        // server's current folder stays right for the requests that do.
        bool noCwd = false;
    };
    // A folder's entries as a STAT that proved the folder exists read them; good for the one
    // operation that follows in that folder, which then need not read them again.
    struct SeenFolder {
        QString site;
        QString folder;
        std::vector<FtpListingEntry> entries;
    };
    // What "STAT <folder>" gave: the entries, or why not.
    struct StatReading {
        std::optional<std::vector<FtpListingEntry>> entries;
        bool unusable = false; // refused, or answered in a form not read here
    };
    struct Failure {
        CURLcode code = CURLE_OK;
        long reply = 0;
    };
    using QuoteRunner = std::function<Failure(std::vector<QByteArray>)>;
    // Where a put that could not rename its upload into place left the site.
    enum class Placing { Placed, RenamesRefused, OldInPlace, OldAside, Uncertain };

    Status changeFolder(const FtpJob& job, QString& folder, std::optional<SeenFolder>& seen);
    Status get(const FtpJob& job);
    Status put(const FtpJob& job, FtpOutcome& outcome);
    Placing putInPlaceSteppingAside(const QuoteRunner& runQuote, const QString& name,
                                    const QString& temporary);
    Status putDirectly(const FtpJob& job, QFile& source, const QString& folder, const QString& name,
                       const QString& action, FtpOutcome& outcome);
    Result<qint64> remoteSize(const FtpJob& job, const QString& folder, const QString& name,
                              const QString& action);
    Status rename(const FtpJob& job);
    Status list(const FtpJob& job, QByteArray& listing, std::optional<SeenFolder> seen);
    Status listFolder(const FtpJob& job, const QString& folder, std::vector<FtpListingEntry>& entries,
                      const QString& action);
    // The LIST fallback for servers without MLSD, read by libcurl's own listing parser. Kept out of
    // line: the sanitized test run names it to set aside that parser's own leak.
    [[gnu::noinline]] Status listParsedByLibcurl(const FtpJob& job, const QString& folder,
                                                 std::vector<FtpListingEntry>& entries, const QString& action,
                                                 const QString& tooLong);
    Status tidy(const FtpJob& job, QString& notice, std::optional<SeenFolder> seen);
    // The current folder's entries for a tidy: through "STAT <folder>" on the control connection
    // (one round trip) where the server answers it in a form that can be read, else its listing.
    Status readFolder(const FtpJob& job, std::vector<FtpListingEntry>& entries, const QString& action);
    StatReading statFolder(const FtpJob& job, const QString& folder, const QString& action);
    std::optional<SeenFolder> seenFor(const FtpJob& job, std::optional<SeenFolder> seen) const;

    // Runs the request; a connection the server had dropped while idle is replaced once.
    Status perform(const FtpJob& job, const Request& request, const QString& action, Failure& failure);
    CURLcode performOnce(const FtpJob& job, const Request& request, bool freshConnection, Failure& failure);
    CURLcode configure(const FtpJob& job, const Request& request, bool freshConnection,
                       const CurlStringList& quote);
    CURLcode transfer();
    Error describe(const QString& action, const FtpJob& job, const Failure& failure) const;
    QString causeOf(const FtpJob& job, const Failure& failure) const;
    QString siteKey(const FtpJob& job) const;
    qint64 millisecondsLeft() const;

    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* data, size_t size, size_t count, void* self);
    static int onDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static long onChunkBegin(const void* info, void* self, int remains);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);

    FtpLiveCounters& m_counters;
    const std::atomic<bool>& m_abandon;
    std::array<char, CURL_ERROR_SIZE> m_errorText{};
    // Where the data of the running request goes or comes from.
    QIODevice* m_sink = nullptr;
    QIODevice* m_source = nullptr;
    std::vector<FtpListingEntry>* m_found = nullptr;
    // The running request's reply lines, when wanted.
    QList<QByteArray>* m_replies = nullptr;
    int m_greetings = 0;      // server greetings seen during the running request
    bool m_connected = false; // a control connection is kept for the next request
    // The running operation: when it must have ended, and whether data has moved for it.
    std::chrono::steady_clock::time_point m_deadline;
    bool m_dataMoved = false;
    // The running request: what it may receive, has received, and the size the server announced.
    qint64 m_receiveLimit = 0;
    qint64 m_received = 0;
    bool m_overLimit = false;
    qint64 m_announced = -1;
    // What sites have shown they cannot do; keyed by siteKey().
    std::set<QString> m_withoutMlsd;
    std::set<QString> m_withoutStat;  // refused STAT or answered it in a form not read here
    std::optional<SeenFolder> m_seen; // of the operation before
    std::set<QString> m_noRenameOverwrite;
    TlsPeerCheck m_tls;
    std::optional<RefusedCertificate> m_refused; // of the running operation
    std::set<QString> m_noRename;
    // Last, so they go first: closing a connection may still call back into the members above.
    CurlHandle m_curl;
    CurlMultiHandle m_multi; // runs m_curl's requests and keeps its connection between them
};

} // namespace tollvex
