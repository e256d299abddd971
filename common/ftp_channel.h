#pragma once

#include "app_config.h"
#include "platform/result.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace tollvex {

class CertificateTrust;
struct FtpJob;
struct FtpOperation;

// Figures a channel keeps for the benchmarks: what crossed the network on its behalf.
struct FtpCounters {
    std::uint64_t commandsSent = 0;
    std::uint64_t connectionsOpened = 0;
    std::uint64_t transfers = 0;     // data connections that carried a file or a listing
    std::uint64_t bytesReceived = 0; // data, not replies; counted while a transfer runs
    std::uint64_t bytesSent = 0;
};

// One FTP session with a site: the transfer control of both programs.
//
// Settings name the site (URL, port, account, time-out). Execute() takes an operation
// text ("cd", "get", "put", "rename", "dir", "tidy", "close"), runs it on a worker thread and
// returns at once; StillExecuting() is true until it has ended, and StateChanged then
// reports Completed (12) or Failed (11) on the owner's thread. Operations on one channel
// never overlap. One control connection is kept and reused across operations, and
// opened again by itself when the server has dropped it.
//
// Guarantees beyond a plain FTP client: a "get" leaves the local file only when the
// remote file arrived whole (and as long as the server announced); a "put" replaces the
// remote file only once the new one has arrived whole, except on a server that allows no
// renames, where the file is written in place and its size checked afterwards; "tidy" puts
// back an old file that an interrupted "put" left aside and removes its leftovers. The
// time-out bounds every wait and every operation as a whole; a listing is cut off as an
// error beyond 1 MiB. Passwords never appear in a message.
class FtpChannel : public QObject {
    Q_OBJECT

public:
    enum State { Completed = 12, Failed = 11 };
    enum class Protocol { Ftp, Ftps };

    explicit FtpChannel(QObject* parent = nullptr);
    ~FtpChannel() override;

    // Setting the URL takes the host, port and account from it; a URL without an account
    // logs in anonymously unless UserName/Password are set afterwards. Accepts
    // "ftp://user:pass@host:port/path", "ftps://..." and bare host names.
    void setUrl(const QString& url);
    QString url() const; // without the password
    void setProtocol(Protocol protocol);
    void setRemotePort(int port);
    void setUserName(const QString& user);
    void setPassword(const QString& password);
    void setAccessType(int type); // kept for the caller; it changes nothing
    void setRequestTimeout(int seconds);
    // The most bytes a "get" may bring; a larger file fails the get. 0 (the default) sets none.
    void setDownloadLimit(qint64 bytes);
    void setTlsMode(TlsMode mode);
    // False opens a new connection for every operation and closes it after, as a transfer
    // control that logs in for every command does; the benchmark's baseline. True by default.
    void setReuseConnections(bool reuse);
    // What certificates are trusted beyond the system's authorities. When a server presents
    // one that is not, `trust` decides (and may ask); once it is trusted, the operation is run
    // again on a connection pinned to it, still as one operation. Without, only verified
    // certificates pass. `trust` must outlive the channel.
    void setCertificateTrust(CertificateTrust* trust);

    // Starts an operation. Returns false, and reports Failed at once, when the text is none
    // of the seven words or the URL cannot be read; returns false and changes nothing while an
    // operation is still running.
    bool Execute(const QString& operation);
    bool StillExecuting() const;
    // Opens and logs in the connection to the site, so the next operation finds it ready;
    // fetches nothing and asks nothing about certificates (the next operation asks). Busy
    // until done, like an operation; false when busy or the URL cannot be read.
    bool Connect();

    // Up to `size` characters of the last response's data ("dir" delivers its listing).
    QString GetChunk(int size);

    // How the last operation ended: an error names the operation, the site and the cause.
    Status lastResult() const;
    // True when the last operation failed because the server's certificate was not trusted.
    bool lastRefusedCertificate() const;
    // What the customer should hear about the last operation although it went through (a
    // "tidy" that put a file back, a "put" to a server without renames); empty when nothing.
    QString lastNotice() const;
    // True when the last "put" wrote the remote file in place: had it failed, that file may
    // now be incomplete on the server.
    bool lastPutWroteInPlace() const;
    FtpCounters counters() const;
    // The remote folder that bare names address ("" is the login folder).
    QString currentFolder() const;

Q_SIGNALS:
    void StateChanged(int state);

private:
    class Worker;
    FtpJob jobFor(const FtpOperation& operation) const;
    // Runs the job on the worker; `mayAsk` allows one more run after a certificate is trusted.
    void dispatch(const FtpJob& job, quint64 generation, bool mayAsk);
    std::unique_ptr<Worker> m_worker;
};

// Issues one operation and processes window events until the channel is idle, so the
// window repaints, timers fire and clicks arrive during the transfer. Returns how the
// operation ended; a caller that goes by other evidence (a flag's copy) says so where it
// drops the result.
Status RunFtpCommand(FtpChannel& channel, const QString& operation);

} // namespace tollvex
