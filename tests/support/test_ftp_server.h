#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tollvex::testing {

// A real FTP server (tests/support/ftp_server.py, pyftpdlib) on an ephemeral loopback port,
// owned by one test. Describe it with the setters, then start(); the destructor kills it.
// Every home folder must exist; the test keeps it (a QTemporaryDir is the usual choice).
class TestFtpServer {
public:
    TestFtpServer();
    ~TestFtpServer();
    TestFtpServer(const TestFtpServer&) = delete;
    TestFtpServer& operator=(const TestFtpServer&) = delete;

    // `perm` as pyftpdlib spells it: "elradfmwMT" allows everything, "elr" only reading.
    void addAccount(const QString& user, const QString& password, const QString& homeDir,
                    const QString& perm = QStringLiteral("elradfmwMT"));
    void addAnonymous(const QString& homeDir, const QString& perm = QStringLiteral("elr"));

    // Fault injection and emulation; set before start().
    void setSilent(bool silent);                        // accepts connections, never answers
    void setReplyDelayMs(int ms);                       // every reply and data accept held this long
    void setIdleTimeoutSeconds(int seconds);            // drops control connections idle this long
    void setThrottleBytesPerSecond(int bytesPerSecond); // each data connection, both ways
    void setStallDownloads(bool stall);                 // downloads open their data connection, send nothing
    void setNoRenameOverwrite(bool refuse);             // RNTO onto an existing name answers 550
    void disableCommand(const QString& word);           // answered as unknown, e.g. "MLSD"
    // The server process ends at once, as a crash would, when a command `word` arrives whose
    // argument holds `argumentContains` (any argument when empty); with `afterBytes` of zero
    // or more, once the data connection of that command has carried that many bytes.
    void crashOn(const QString& word, const QString& argumentContains = {}, qint64 afterBytes = -1);
    // A full disk: each upload stops after `bytes` with "552", keeping what was written;
    // 0 refuses every upload at once.
    void setStoreLimitBytes(qint64 bytes);
    // The command `word` is answered with `rawReply` (CR LF added) and not carried out.
    void setReply(const QString& word, const QString& rawReply);
    void setGreeting(const QString& rawGreeting); // sent in place of the "220" greeting
    // From the `occurrence`-th command `word` with exactly `argument` that `user` sends, every
    // reply on that connection is held back, the commands still carried out, until
    // `until.user` sends `until.word` with exactly `until.argument` on another connection.
    struct Command {
        QString user;
        QString word;
        QString argument;
    };
    void holdReplies(const Command& from, int occurrence, const Command& until);
    // Explicit TLS with a self-signed certificate that no client trusts; `required`
    // refuses plain-text logins.
    void setTls(bool required);
    // TLS with this certificate and key instead, read anew for every connection, so replacing
    // the files changes the certificate of the next one.
    void setTlsCertificate(const QString& certificateFile, const QString& keyFile);
    // TLS from the first byte (ftps://) instead of after AUTH TLS.
    void setImplicitTls();

    // Faults around the files on a site; set before start(). An empty argument or file name
    // matches any.
    // The command `word` with exactly `argument` is answered with `reply` (a 550 by default) and
    // not carried out; with `afterWord`, only once a command of that word has arrived.
    void refuse(const QString& word, const QString& argument = {}, const QString& reply = {},
                const QString& afterWord = {});
    // The server ends right after it has carried out the command, as a link that drops at that
    // moment ends the session; a STOR has by then emptied its target.
    void dropAfter(const QString& word, const QString& argument = {});
    // MLSD and LIST send entries without end (in `folder` only, when given).
    void setEndlessListing(const QString& folder = {});
    // RETR names the file's size in its 150 reply and then sends `cutBytes` fewer.
    void announceSizes(qint64 cutBytes, const QString& fileName = {});
    // After a STOR of `fileName` has ended with 226, only `keepBytes` of it stay; for the first
    // `times` uploads, or all when `times` is negative.
    void shortenStores(const QString& fileName, qint64 keepBytes, int times = -1);

    // Starts the server and waits for its port. False (with errorText()) when it did not come up.
    bool start();
    bool isRunning() const;
    QString errorText() const;

    int port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // "ftp://user:password@127.0.0.1:port/", the account percent-encoded.
    QString url(const QString& user, const QString& password) const;
    // "ftp://127.0.0.1:port/": no account, so an anonymous login.
    QString url() const;

    // Ends the server at once with SIGKILL, as a crash or a pulled cable would; open
    // connections break without a reply.
    void kill();

    // Every command line the server has received so far, in order, PASS arguments masked.
    QStringList commandLog() const;
    void clearCommandLog();

private:
    QTemporaryDir m_workDir;
    QJsonArray m_accounts;
    QJsonObject m_options;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
    int m_port = 0;
};

} // namespace tollvex::testing
