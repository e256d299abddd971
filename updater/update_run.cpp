/*
 * Carries out one updater pass: it checks that the client folder is writable, connects to the
 * download site from the configuration, fetches the client into a staged copy, installs it and
 * starts it. run() records whether a client was already there, then update() stops at the first
 * failing step and returns an error whose text ends with what became of the old client, and run()
 * shows that text in one box. The folder check and the install go through retry(), which repeats
 * an attempt with a pause during which events keep being handled.
 */
#include "update_run.h"

#include "common/ftp_channel.h"
#include "common/program_download.h"
#include "platform/program_launcher.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace tollvex {

namespace {

const QString Title = QStringLiteral("Updater");
const QString DownloadFolder = QStringLiteral("/privateftp/qzcustomer/");
const QString RemoteClient = QStringLiteral("Tollvex_Client.exe");

} // namespace

Status StartClientProgram(const QString& program, const QString& folder)
{
    // Starts the client with no arguments, at normal priority, in a normal window that takes the
    // focus.
    return StartProgram(program, {}, WindowStyle::NormalWithFocus, Priority::Normal, folder);
}

UpdateRun::UpdateRun(AppConfig config, MessageBoxes& boxes, ClientStarter starter, QString folder,
                     RetryLimits limits)
    : m_config(std::move(config))
    , m_boxes(boxes)
    , m_starter(std::move(starter))
    , m_folder(std::move(folder))
    , m_target(ProgramPath(m_folder, QStringLiteral("Tollvex_Client")))
    , m_limits(limits)
{
}

Status UpdateRun::run()
{
    // Recorded before update() runs, because oldClientNote later compares this with whether the
    // target still exists.
    m_hadClient = QFileInfo(m_target).isFile();
    Status outcome = update();
    if (!outcome)
        m_boxes.show({outcome.error().message, Title, MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok});
    return outcome;
}

Status UpdateRun::update()
{
    if (Status writable = retry([this] { return CheckFolderWritable(m_folder); }); !writable)
        return Error{writable.error().message + QLatin1Char(' ') + triedFor() + oldClientNote()};

    FtpChannel channel;
    channel.setRequestTimeout(m_config.transferTimeoutSeconds);
    channel.setTlsMode(m_config.tls);
    // The URL carries only the host and port; the user name and password are set on the channel
    // separately.
    channel.setUrl(QStringLiteral("ftp://%1:%2").arg(m_config.download.host).arg(m_config.download.port));
    channel.setUserName(m_config.download.user);
    channel.setPassword(m_config.download.password);

    // Changing into the download folder is tried once, with no retry.
    if (Status entered = RunFtpCommand(channel, QStringLiteral("cd ") + DownloadFolder); !entered) {
        return Error{QStringLiteral("The new Tollvex Client could not be fetched from the download site: %1")
                         .arg(entered.error().message) +
                     oldClientNote()};
    }
    Result<StagedProgram> staged = FetchProgram(channel, RemoteClient, m_target, m_config);
    // The download has ended either way; a close that fails only finds the connection gone already.
    (void)RunFtpCommand(channel, QStringLiteral("close"));
    if (!staged)
        return Error{staged.error().message + oldClientNote()};

    // Only the install is retried, because the client that is ending may still hold its program
    // file.
    if (Status installed = retry([&staged] { return staged.value().install(); }); !installed)
        return Error{installed.error().message + QLatin1Char(' ') + triedFor() + oldClientNote()};

    // Once the new client is in place, this message leaves out oldClientNote, because the old
    // client has been replaced.
    if (Status started = m_starter(m_target, m_folder); !started) {
        return Error{
            QStringLiteral("The new Tollvex Client is in place in %1, but it could not be started: %2")
                .arg(QDir::toNativeSeparators(m_folder), started.error().message)};
    }
    return {};
}

// The first attempt runs at once, with at most m_limits.attempts tries in total and one pause
// before each retry. With the defaults of 61 attempts and 500 ms, that is up to 60 pauses, or 30
// seconds. With attempts at 1 or less, only one try is made.
Status UpdateRun::retry(const std::function<Status()>& attempt) const
{
    Status outcome = attempt();
    for (int tried = 1; !outcome && tried < m_limits.attempts; ++tried) {
        // Events keep flowing during the pause: the desktop stays answered while we wait.
        QEventLoop pause;
        QTimer::singleShot(m_limits.pause, &pause, &QEventLoop::quit);
        pause.exec();
        outcome = attempt();
    }
    return outcome;
}

QString UpdateRun::triedFor() const
{
    // pause × (attempts − 1): 500 ms × 60 / 1000 gives "30 seconds".
    const double seconds = static_cast<double>(m_limits.pause.count()) * (m_limits.attempts - 1) / 1000.0;
    return QStringLiteral("The updater tried again for %1 seconds without success.").arg(seconds);
}

QString UpdateRun::oldClientNote() const
{
    // "Not changed" is claimed only when a client existed at the start and still exists at the
    // target; otherwise the message says that no client was started.
    if (!m_hadClient || !QFileInfo(m_target).isFile())
        return QStringLiteral(" No Tollvex Client was started.");
    return QStringLiteral(" Your Tollvex Client in %1 was not changed and can be started as before.")
        .arg(QDir::toNativeSeparators(m_folder));
}

} // namespace tollvex
