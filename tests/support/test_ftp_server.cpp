#include "test_ftp_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace tollvex::testing {

namespace {

QString fromEnvironment(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString logPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("commands.log"));
}

} // namespace

TestFtpServer::TestFtpServer() = default;

TestFtpServer::~TestFtpServer()
{
    kill();
}

void TestFtpServer::addAccount(const QString& user, const QString& password, const QString& homeDir,
                               const QString& perm)
{
    m_accounts.append(QJsonObject{{QStringLiteral("user"), user},
                                  {QStringLiteral("password"), password},
                                  {QStringLiteral("home"), homeDir},
                                  {QStringLiteral("perm"), perm}});
}

void TestFtpServer::addAnonymous(const QString& homeDir, const QString& perm)
{
    m_options[QStringLiteral("anonymous")] =
        QJsonObject{{QStringLiteral("home"), homeDir}, {QStringLiteral("perm"), perm}};
}

void TestFtpServer::setSilent(bool silent)
{
    m_options[QStringLiteral("silent")] = silent;
}

void TestFtpServer::setReplyDelayMs(int ms)
{
    m_options[QStringLiteral("reply_delay_ms")] = ms;
}

void TestFtpServer::setIdleTimeoutSeconds(int seconds)
{
    m_options[QStringLiteral("idle_timeout")] = seconds;
}

void TestFtpServer::setThrottleBytesPerSecond(int bytesPerSecond)
{
    m_options[QStringLiteral("throttle_bytes_per_second")] = bytesPerSecond;
}

void TestFtpServer::setStallDownloads(bool stall)
{
    m_options[QStringLiteral("stall_downloads")] = stall;
}

void TestFtpServer::setNoRenameOverwrite(bool refuse)
{
    m_options[QStringLiteral("no_rename_overwrite")] = refuse;
}

void TestFtpServer::disableCommand(const QString& word)
{
    QJsonArray words = m_options.value(QStringLiteral("disabled_commands")).toArray();
    words.append(word);
    m_options[QStringLiteral("disabled_commands")] = words;
}

void TestFtpServer::crashOn(const QString& word, const QString& argumentContains, qint64 afterBytes)
{
    QJsonObject rule{{QStringLiteral("command"), word}};
    if (!argumentContains.isEmpty())
        rule[QStringLiteral("argument_contains")] = argumentContains;
    if (afterBytes >= 0)
        rule[QStringLiteral("after_bytes")] = afterBytes;
    QJsonArray rules = m_options.value(QStringLiteral("crash_on")).toArray();
    rules.append(rule);
    m_options[QStringLiteral("crash_on")] = rules;
}

void TestFtpServer::setStoreLimitBytes(qint64 bytes)
{
    m_options[QStringLiteral("store_limit_bytes")] = bytes;
}

void TestFtpServer::setReply(const QString& word, const QString& rawReply)
{
    QJsonObject replies = m_options.value(QStringLiteral("replies")).toObject();
    replies[word] = rawReply;
    m_options[QStringLiteral("replies")] = replies;
}

void TestFtpServer::setGreeting(const QString& rawGreeting)
{
    m_options[QStringLiteral("greeting")] = rawGreeting;
}

void TestFtpServer::holdReplies(const Command& from, int occurrence, const Command& until)
{
    const auto json = [](const Command& command) {
        return QJsonObject{{QStringLiteral("user"), command.user},
                           {QStringLiteral("command"), command.word},
                           {QStringLiteral("argument"), command.argument}};
    };
    QJsonObject rule = json(from);
    rule[QStringLiteral("occurrence")] = occurrence;
    rule[QStringLiteral("until")] = json(until);
    QJsonArray rules = m_options.value(QStringLiteral("hold_replies")).toArray();
    rules.append(rule);
    m_options[QStringLiteral("hold_replies")] = rules;
}

void TestFtpServer::setTls(bool required)
{
    QJsonObject tls = m_options.value(QStringLiteral("tls")).toObject();
    tls[QStringLiteral("required")] = required;
    m_options[QStringLiteral("tls")] = tls;
}

void TestFtpServer::setTlsCertificate(const QString& certificateFile, const QString& keyFile)
{
    QJsonObject tls = m_options.value(QStringLiteral("tls")).toObject();
    tls[QStringLiteral("certfile")] = certificateFile;
    tls[QStringLiteral("keyfile")] = keyFile;
    m_options[QStringLiteral("tls")] = tls;
}

void TestFtpServer::setImplicitTls()
{
    QJsonObject tls = m_options.value(QStringLiteral("tls")).toObject();
    tls[QStringLiteral("implicit")] = true;
    m_options[QStringLiteral("tls")] = tls;
}

void TestFtpServer::refuse(const QString& word, const QString& argument, const QString& reply,
                           const QString& afterWord)
{
    QJsonObject rule{{QStringLiteral("command"), word}};
    if (!argument.isEmpty())
        rule[QStringLiteral("argument")] = argument;
    if (!reply.isEmpty())
        rule[QStringLiteral("reply")] = reply;
    if (!afterWord.isEmpty())
        rule[QStringLiteral("after_command")] = afterWord;
    QJsonArray rules = m_options.value(QStringLiteral("refuse")).toArray();
    rules.append(rule);
    m_options[QStringLiteral("refuse")] = rules;
}

void TestFtpServer::dropAfter(const QString& word, const QString& argument)
{
    QJsonObject rule{{QStringLiteral("command"), word}};
    if (!argument.isEmpty())
        rule[QStringLiteral("argument")] = argument;
    QJsonArray rules = m_options.value(QStringLiteral("drop_after")).toArray();
    rules.append(rule);
    m_options[QStringLiteral("drop_after")] = rules;
}

void TestFtpServer::setEndlessListing(const QString& folder)
{
    QJsonObject listing;
    if (!folder.isEmpty())
        listing[QStringLiteral("folder")] = folder;
    m_options[QStringLiteral("endless_listing")] = listing;
}

void TestFtpServer::announceSizes(qint64 cutBytes, const QString& fileName)
{
    QJsonObject rule{{QStringLiteral("cut_bytes"), cutBytes}};
    if (!fileName.isEmpty())
        rule[QStringLiteral("argument")] = fileName;
    m_options[QStringLiteral("announce_size")] = rule;
}

void TestFtpServer::shortenStores(const QString& fileName, qint64 keepBytes, int times)
{
    QJsonObject rule{{QStringLiteral("keep_bytes"), keepBytes}};
    if (!fileName.isEmpty())
        rule[QStringLiteral("argument")] = fileName;
    if (times >= 0)
        rule[QStringLiteral("times")] = times;
    m_options[QStringLiteral("short_store")] = rule;
}

bool TestFtpServer::start()
{
    if (!m_workDir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the server's files");
        return false;
    }
    QJsonObject config = m_options;
    config[QStringLiteral("accounts")] = m_accounts;
    config[QStringLiteral("command_log")] = logPath(m_workDir);
    const QString configPath = m_workDir.filePath(QStringLiteral("server.json"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    file.close();

    const QString python = fromEnvironment("TOLLVEX_TEST_PYTHON", QStringLiteral("/usr/bin/python3"));
    const QString script = qEnvironmentVariable("TOLLVEX_TEST_FTP_SERVER");
    if (script.isEmpty()) {
        m_error =
            QStringLiteral("TOLLVEX_TEST_FTP_SERVER is not set (register the test with tollvex_add_test)");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(python, {script, configPath});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(python, m_process->errorString());
        return false;
    }
    const QDeadlineTimer deadline(30000);
    while (!m_process->canReadLine()) {
        if (m_process->state() != QProcess::Running || deadline.hasExpired()) {
            m_error = QStringLiteral("the FTP server script ended or hung before naming its port");
            kill();
            return false;
        }
        m_process->waitForReadyRead(100);
    }
    bool ok = false;
    m_port = QString::fromLatin1(m_process->readLine()).trimmed().toInt(&ok);
    if (!ok || m_port <= 0) {
        m_error = QStringLiteral("the FTP server script printed no port");
        kill();
        return false;
    }
    return true;
}

bool TestFtpServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString TestFtpServer::errorText() const
{
    return m_error;
}

int TestFtpServer::port() const
{
    return m_port;
}

QString TestFtpServer::url(const QString& user, const QString& password) const
{
    // Built by concatenation: an encoded account holds '%' signs that QString::arg would take.
    return QStringLiteral("ftp://") + QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char(':') +
           QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@') + host() +
           QLatin1Char(':') + QString::number(m_port) + QLatin1Char('/');
}

QString TestFtpServer::url() const
{
    return QStringLiteral("ftp://%1:%2/").arg(host()).arg(m_port);
}

void TestFtpServer::kill()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

QStringList TestFtpServer::commandLog() const
{
    QFile file(logPath(m_workDir));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestFtpServer::clearCommandLog()
{
    QFile file(logPath(m_workDir));
    if (file.exists())
        file.resize(0);
}

} // namespace tollvex::testing
