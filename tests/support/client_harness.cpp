/*
 * Builds a whole client test environment in a temporary folder. It makes local folders for the
 * directory site and for each server's control site and game host, and FTP accounts on the test
 * server that point at them. It writes the listing the client downloads, then builds a Form1 whose
 * program starts, folder opens and exit are recorded rather than carried out. A test calls
 * addServer for each server, then startServer and then startClient. WaitUntil and WhenModalOpens
 * let the test drive the event loop while the window works.
 */
#include "tests/support/client_harness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace tollvex::testing {

namespace {

const QString DirectoryUser = QStringLiteral("qzdata");
const QString DirectoryPassword = QStringLiteral("dir-secret");

// Account names are numbered by server: server 12 logs in as ctl12 on its control site and game12
// on its game host.
QString controlUser(int n)
{
    return QStringLiteral("ctl%1").arg(n);
}
QString gameUser(int n)
{
    return QStringLiteral("game%1").arg(n);
}

} // namespace

ClientHarness::ClientHarness()
{
    // dir/privateftp/qzdata is the folder that startClient later writes qzdata.txt into.
    for (const char* folder : {"dir/privateftp/qzdata", "scratch", "state", "programs"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    // The settings file lives inside the temporary root, so it goes when the harness does.
    m_userSettings = std::make_unique<UserSettings>(m_root.filePath(QStringLiteral("user-settings.ini")));
}

ClientHarness::~ClientHarness()
{
    // Resetting here removes the window before any member is destroyed, so its channels close
    // while the FTP server, boxes and settings it holds pointers to still exist.
    m_window.reset();
}

QString ClientHarness::directorySite() const
{
    return m_root.filePath(QStringLiteral("dir"));
}
SiteAccount ClientHarness::directoryAccount() const
{
    return {m_server.host(), m_server.port(), DirectoryUser, DirectoryPassword};
}
QString ClientHarness::controlSite(int number) const
{
    return m_root.filePath(QStringLiteral("control%1").arg(number));
}
QString ClientHarness::gameHost(int number) const
{
    return m_root.filePath(QStringLiteral("game%1").arg(number));
}
QString ClientHarness::playerFolder(int number) const
{
    // Server 12 gives <root>/game12/players/__brellick12.
    return gameHost(number) + QStringLiteral("/players/__brellick%1").arg(number);
}
QString ClientHarness::scratchFolder() const
{
    return m_root.filePath(QStringLiteral("scratch"));
}
QString ClientHarness::clientScratchFolder() const
{
    // Empty until startClient has built a window; cleanPath lets tests compare the window's temp
    // folder with paths built here.
    return m_window ? QDir::cleanPath(m_window->state().TempDir) : QString();
}
QString ClientHarness::stateFolder() const
{
    return m_root.filePath(QStringLiteral("state"));
}
QString ClientHarness::programFolder() const
{
    return m_root.filePath(QStringLiteral("programs"));
}
QString ClientHarness::historyFolder() const
{
    return m_root.filePath(QStringLiteral("history"));
}

QByteArray ClientHarness::fixture(const QString& name)
{
    return readFile(QStringLiteral(TOLLVEX_FIXTURES "/") + name);
}

QByteArray ClientHarness::readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which looks the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList ClientHarness::entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

void ClientHarness::writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first; if the file still cannot be opened, nothing is written and no
    // error is reported.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void ClientHarness::addServer(const HostedServer& server)
{
    m_servers.append(server);
    const int n = server.number;
    QDir().mkpath(controlSite(n));
    // Server 12 gets an empty control12/wait12.flg on its control site.
    writeFile(controlSite(n) + QStringLiteral("/wait%1.flg").arg(n), {});
    writeFile(gameHost(n) + QStringLiteral("/core.ini"), fixture(QStringLiteral("core.ini")));
    for (const char* series : {"cup", "gns", "rdgtp", "rdgtn"})
        QDir().mkpath(gameHost(n) + QStringLiteral("/series/") + QString::fromLatin1(series));
    writeFile(playerFolder(n) + QStringLiteral("/player.ini"), fixture(QStringLiteral("player.ini")));
    writeFile(playerFolder(n) + QStringLiteral("/playerback.ini"), fixture(QStringLiteral("player.ini")));
    // Every line ends in CRLF, the last one too, so text appended later starts on a line of its
    // own.
    writeFile(playerFolder(n) + QStringLiteral("/invite.txt"), "FriendOne\r\nFriendTwo\r\n");
    writeFile(playerFolder(n) + QStringLiteral("/muzzle.txt"), "Loudmouth\r\n");
}

void ClientHarness::setDirectoryText(const QByteArray& text)
{
    m_directoryText = text;
}

QByteArray ClientHarness::directoryText() const
{
    // Only a null array falls back to the built text; a non-null empty array set by a test is
    // served as an empty listing.
    if (!m_directoryText.isNull())
        return m_directoryText;
    QByteArray text = "Tollvex server directory\r\n1452\r\n";
    for (const HostedServer& s : m_servers) {
        const int n = s.number;
        // One line per server. The first arg fills %1 and the multi-argument call fills %2 to %9
        // in order, so server 12 with defaults gives 12,"<code>","y","y",16,8,"<ctl12
        // url>","<game12 url>","/srv/qz12".
        text += QStringLiteral("%1,\"%2\",\"%3\",\"%4\",%5,%6,\"%7\",\"%8\",\"%9\"\r\n")
                    .arg(n)
                    .arg(s.accessCode, s.closeStartFlag, s.openServerFlag, s.maxPlayersPrivate,
                         s.maxPlayersPublic, m_server.url(controlUser(n), QStringLiteral("c-pass")),
                         m_server.url(gameUser(n), QStringLiteral("g-pass")), s.folderPath)
                    .toLatin1();
    }
    return text;
}

bool ClientHarness::startServer()
{
    // Accounts are taken from m_servers as it stands now, so a server added after this call gets
    // no FTP accounts.
    m_server.addAccount(DirectoryUser, DirectoryPassword, directorySite());
    for (const HostedServer& s : m_servers) {
        m_server.addAccount(controlUser(s.number), QStringLiteral("c-pass"), controlSite(s.number));
        // Only the game account takes the server's permission string, so uploads can be limited on
        // the game host alone.
        m_server.addAccount(gameUser(s.number), QStringLiteral("g-pass"), gameHost(s.number), s.gameHostPerm);
    }
    return m_server.start();
}

bool ClientHarness::startClient()
{
    const QString listing = directorySite() + QStringLiteral("/privateftp/qzdata/qzdata.txt");
    // With no servers and no text set, no qzdata.txt is written at all.
    if (!m_directoryText.isNull() || !m_servers.isEmpty())
        writeFile(listing, directoryText());

    ClientServices services;
    services.boxes = &m_boxes;
    services.certificates = &m_certificates;
    services.clipboard = &m_clipboard;
    services.userSettings = m_userSettings.get();
    services.registry = &m_registry;
    services.config.directory = directoryAccount();
    services.config.download = {m_server.host(), m_server.port(), QStringLiteral("nobody"),
                                QStringLiteral("x")};
    services.config.transferTimeoutSeconds = 10;
    services.config.tls = TlsMode::Off;
    services.config.commandWaitSeconds = m_commandWait;
    services.config.scratchFolder = scratchFolder();
    // Each start is recorded in started and reports success; the window style is dropped.
    services.startProgram = [this](const QString& program, const QStringList& arguments, WindowStyle,
                                   Priority priority) -> Status {
        started.append({program, arguments, priority});
        return {};
    };
    services.openFolder = [this](const QString& folder) -> Status {
        started.append({QStringLiteral("file-manager"), {folder}, Priority::Normal});
        return {};
    };
    // m_ended is set before onEnd runs, so the callback already sees ended() as true.
    services.endClient = [this] {
        m_ended = true;
        if (onEnd)
            onEnd();
    };
    services.stateFolder = stateFolder();
    services.programFolder = programFolder();
    services.historyFolder = historyFolder();
    // Runs after every default above, so it can replace any of them.
    if (adjustServices)
        adjustServices(services);
    m_window = std::make_unique<Form1>(services);
    if (beforeStartUp)
        beforeStartUp(*m_window);
    return m_window->startUp();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Each round processes events for at most 20 ms; a timeoutMs of zero or less processes none.
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // done is checked once more after the loop, so a condition that turned true in the last round
    // still counts.
    return done();
}

void WhenModalOpens(QObject* owner, const QString& objectName, std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer(owner);
    // The timer itself is the connection's context, so the watch ends when the timer is deleted,
    // after a match or together with owner.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, objectName, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == objectName && modal->isVisible()) {
            // The timer stops before act runs, so a modal loop opened inside act cannot fire act
            // again; each call acts on at most one dialog.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start(10);
}

} // namespace tollvex::testing
