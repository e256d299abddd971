// Reading the server directory at start-up, and the hand-over to the updater when this
// client is too old for it.
#include "main_window.h"

#include "client/workflow/directory_download.h"
#include "common/program_download.h"
#include "common/release_signature.h"

#include <QComboBox>
#include <QDir>

#include <algorithm>

namespace tollvex {

static_assert(ThisReleaseVersion == RequiredDirectoryVersion,
              "a release reads the directory of its own version");

// The directory is downloaded over the first channel into qzdata.txt in the scratch folder. A
// download error is returned unchanged. A version that does not match goes to handOverToUpdater
// and returns success, and endClient has been called on each of that function's paths. Otherwise
// the servers are appended to the list.
Status Form1::LoadServerDirectory()
{
    const Result<DirectoryFile> read = DownloadServerDirectory(
        m_inet1, m_state.TempDir + QStringLiteral("qzdata.txt"), m_services.config.directory.host);
    if (!read)
        return read.error();

    if (!DirectoryVersionMatches(read.value().version)) {
        // The version text is trimmed and read as a whole number. Text that does not parse gives 0
        // from toLongLong, and the max in handOverToUpdater then asks for this release's own
        // version.
        handOverToUpdater(read.value().version.trimmed().toLongLong());
        return {};
    }

    const auto& servers = read.value().servers;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        m_listQZ->addItem(ServerListItem(servers[i].number));
        // The slot is the row just appended, so a list position and its m_directory index stay
        // equal even when the list already held rows.
        ServerEntry& slot = m_directory[static_cast<std::size_t>(m_listQZ->count() - 1)];
        slot = servers[i];
        // Every server starts locked, whatever the directory holds; the History menu and restore
        // need it unlocked.
        slot.unlocked = false;
    }
    // No row is chosen after loading; onTimer2Tick applies the stored position later.
    m_listQZ->setCurrentIndex(-1);
    return {};
}

void Form1::handOverToUpdater(qint64 directoryVersion)
{
    const QString title = QStringLiteral("Tollvex Client Updater");
    const QStringList keys = TrustedReleaseKeys(m_services.config);
    // With no trusted release key nothing could be checked, so nothing is downloaded.
    if (keys.isEmpty()) {
        (void)RunFtpCommand(m_inet1, QStringLiteral("close")); // the client ends either way
        m_services.boxes->show(
            {QStringLiteral("This version of the Tollvex Client is out of date. ") + NoReleaseKeyMessage(),
             title, MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
        endClient();
        return;
    }
    // The updater lies in the directory folder. It must be a release at least as new as the
    // directory asks for and as this client, so no older signed updater can come back.
    const QString updater = ProgramPath(m_services.programFolder, QStringLiteral("updater"));
    const ReleaseSite site{m_services.config.directory, QStringLiteral("/privateftp/qzdata/"),
                           m_services.config.transferTimeoutSeconds, m_services.config.tls, &m_trust};
    // The version asked for is the larger of the two. For example, a directory version of 7
    // against release 9 asks for 9, and so does a version of 0 read from unparsable text.
    const Result<bool> fetched = DownloadProgram(
        site, {QStringLiteral("updater.exe"), std::max(directoryVersion, ThisReleaseVersion)}, keys, updater);
    (void)RunFtpCommand(m_inet1, QStringLiteral("close")); // the client ends either way
    if (!fetched) {
        m_services.boxes->show(
            {QStringLiteral("This version of the Tollvex Client is out of date, and the update "
                            "could not be fetched. %1")
                 .arg(fetched.error().message),
             title, MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
        endClient();
        return;
    }
    m_services.boxes->show({QStringLiteral("YOU HAVE A OLD VERSION, PRESS  OK  AND WAIT FOR FOR AUTO-UPDATE"),
                            title, MessageBoxes::Icon::Information, MessageBoxes::Buttons::Ok});
    // StartOrRollBack runs the lambda to start the fetched updater. When that start fails,
    // start.rollback may report a rollback.
    const ProgramStart start = StartOrRollBack(updater, fetched.value(), [&] {
        return m_services.startProgram(updater, {}, WindowStyle::MinimizedWithFocus, Priority::Low);
    });
    if (!start.started) {
        const QString cause = start.started.error().message;
        // There are three outcomes. A rollback that succeeded gives a warning. A rollback that
        // failed gives the start error followed by the rollback error. No rollback gives the start
        // error alone.
        if (start.rollback && *start.rollback) {
            m_services.boxes->show(
                {QStringLiteral("The new updater could not be started: %1 The previous updater "
                                "was put back in %2 and started.")
                     .arg(cause, QDir::toNativeSeparators(m_services.programFolder)),
                 title, MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
        } else {
            m_services.boxes->show(
                {start.rollback ? cause + QLatin1Char(' ') + start.rollback->error().message : cause, title,
                 MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
        }
    }
    // This is reached after a start, a failed start and a rollback alike, so the client ends on
    // every path through this function.
    endClient();
}

} // namespace tollvex
