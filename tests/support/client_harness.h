#pragma once

#include "client/core/main_window.h"
#include "tests/support/scripted_certificate_questions.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/test_ftp_server.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tollvex::testing {

// Stands in for the desktop clipboard.
class RecordingClipboard final : public Clipboard {
public:
    Status setText(const QString& text) override
    {
        this->text = text;
        return {};
    }
    QString text;
};

// One game server as the hosting service keeps it: its directory record, its control site
// and its game host, each a folder served by the test FTP server.
struct HostedServer {
    int number = 12;
    QString accessCode = QStringLiteral("Qz-12code");
    QString closeStartFlag = QStringLiteral("y");
    QString openServerFlag = QStringLiteral("y");
    QString maxPlayersPrivate = QStringLiteral("16");
    QString maxPlayersPublic = QStringLiteral("8");
    QString folderPath = QStringLiteral("/srv/qz12");
    // What the FTP account may do on the game host; "elr" makes every upload fail.
    QString gameHostPerm = QStringLiteral("elradfmwMT");
};

// A client window with everything around it: a real FTP server holding the directory site,
// each server's control site and game host; scratch, state and program folders; message
// boxes, clipboard and program starts recorded.
class ClientHarness {
public:
    ClientHarness();
    ~ClientHarness();

    // Adds a server with game host files of the usual shape; call before start().
    void addServer(const HostedServer& server);
    // The directory text served as qzdata.txt; by default built from the added servers.
    void setDirectoryText(const QByteArray& text);
    QByteArray directoryText() const;
    void setCommandWaitSeconds(double seconds) { m_commandWait = seconds; }

    bool startServer();
    // Builds the window and runs its start-up; false when the client ended during it.
    bool startClient();
    // Destroys the window; its channels close their connections.
    void closeClient() { m_window.reset(); }

    Form1& window() { return *m_window; }
    ScriptedMessageBoxes& boxes() { return m_boxes; }
    ScriptedCertificateQuestions& certificates() { return m_certificates; }
    RecordingClipboard& clipboard() { return m_clipboard; }
    TestFtpServer& server() { return m_server; }
    UserSettings& userSettings() { return *m_userSettings; }
    bool ended() const { return m_ended; }

    QString directorySite() const;
    // The directory site's account, as a program's settings name it.
    SiteAccount directoryAccount() const;
    QString controlSite(int number) const;
    QString gameHost(int number) const;
    QString playerFolder(int number) const;
    // The scratch folder the client is given; the running client works in a folder of its own
    // inside it.
    QString scratchFolder() const;
    QString clientScratchFolder() const;
    QString stateFolder() const;
    QString programFolder() const;
    QString historyFolder() const;

    struct Started {
        QString program;
        QStringList arguments;
        Priority priority;
    };
    QList<Started> started;
    // Runs when the client ends. The product stops its process there; a test that needs the
    // transfer under way to break off as it would then can break it here.
    std::function<void()> onEnd;
    // Runs on the new window before its start-up, e.g. to change how its channels connect.
    std::function<void(Form1&)> beforeStartUp;
    // Runs on what the window is given before it is built, e.g. to point the directory site
    // elsewhere or shorten the time-out.
    std::function<void(ClientServices&)> adjustServices;

    static QByteArray fixture(const QString& name);
    static QByteArray readFile(const QString& path);
    // Every name in a folder, files and folders, hidden ones too, sorted.
    static QStringList entriesIn(const QString& folder);
    static void writeFile(const QString& path, const QByteArray& bytes);

private:
    QTemporaryDir m_root;
    TestFtpServer m_server;
    ScriptedMessageBoxes m_boxes;
    ScriptedCertificateQuestions m_certificates;
    RecordingClipboard m_clipboard;
    std::unique_ptr<UserSettings> m_userSettings;
    Registry m_registry;
    QList<HostedServer> m_servers;
    QByteArray m_directoryText;
    double m_commandWait = 0.2;
    bool m_ended = false;
    std::unique_ptr<Form1> m_window;
};

// Processes events until `done` holds or `timeoutMs` has passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// Runs `act` on the next modal dialog of the given object name once it is shown; the watch
// ends with `owner`.
void WhenModalOpens(QObject* owner, const QString& objectName, std::function<void(QWidget*)> act);

} // namespace tollvex::testing
