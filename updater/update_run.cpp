#include "update_run.h"

#include "common/certificate_trust.h"
#include "common/program_download.h"
#include "common/release_signature.h"
#include "platform/program_launcher.h"
#include "platform/user_settings.h"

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
    m_hadClient = QFileInfo(m_target).isFile();
    Status outcome = update();
    if (!outcome)
        m_boxes.show({outcome.error().message, Title, MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok});
    return outcome;
}

Status UpdateRun::update()
{
    const QStringList keys = TrustedReleaseKeys(m_config);
    if (keys.isEmpty())
        return Error{NoReleaseKeyMessage() + oldClientNote()};
    if (Status writable = retry([this] { return CheckFolderWritable(m_folder); }); !writable)
        return Error{writable.error().message + QLatin1Char(' ') + triedFor() + oldClientNote()};

    // Nobody to ask here: only verified certificates pass, or those pinned in the settings file or
    // trusted always in the client.
    UserSettings trusted(m_config.userSettingsFile);
    CertificateTrust trust(m_config.caFile, m_config.pinned, &trusted, nullptr);
    const ReleaseSite site{m_config.download, DownloadFolder, m_config.transferTimeoutSeconds, m_config.tls,
                           &trust};
    Result<StagedProgram> staged = FetchProgram(site, {RemoteClient, ThisReleaseVersion}, keys, m_target);
    if (!staged)
        return Error{staged.error().message + oldClientNote()};

    Result<bool> installed = Error{};
    if (Status done = retry([&] {
            installed = staged.value().install();
            return installed ? Status{} : Status{installed.error()};
        });
        !done)
        return Error{done.error().message + QLatin1Char(' ') + triedFor() + oldClientNote()};

    const ProgramStart start =
        StartOrRollBack(m_target, installed.value(), [this] { return m_starter(m_target, m_folder); });
    if (start.started)
        return {};
    const QString folder = QDir::toNativeSeparators(m_folder);
    const QString cause = start.started.error().message;
    if (!start.rollback) {
        return Error{
            QStringLiteral("The new Tollvex Client is in place in %1, but it could not be started: %2")
                .arg(folder, cause)};
    }
    if (*start.rollback) {
        return Error{
            QStringLiteral("The new Tollvex Client could not be started: %1 Your previous Tollvex Client "
                           "was put back in %2 and started.")
                .arg(cause, folder)};
    }
    return Error{QStringLiteral("The new Tollvex Client could not be started: %1 %2")
                     .arg(cause, start.rollback->error().message)};
}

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
    const double seconds = static_cast<double>(m_limits.pause.count()) * (m_limits.attempts - 1) / 1000.0;
    return QStringLiteral("The updater tried again for %1 seconds without success.").arg(seconds);
}

QString UpdateRun::oldClientNote() const
{
    if (!m_hadClient || !QFileInfo(m_target).isFile())
        return QStringLiteral(" No Tollvex Client was started.");
    return QStringLiteral(" Your Tollvex Client in %1 was not changed and can be started as before.")
        .arg(QDir::toNativeSeparators(m_folder));
}

} // namespace tollvex
