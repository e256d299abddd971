// What the security review claims, where a test can show it: secrets stay out of messages,
// files, command lines and FTP commands; scratch files stay in a private folder; nothing from
// outside reaches a shell or a second FTP command; TLS is verified or nothing is sent.
#include "tests/support/fault_support.h"

#include "common/ftp_channel.h"
#include "platform/scratch_folder.h"
#include "tests/support/release_support.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tollvex::testing {
namespace {

constexpr int N = 12;

TEST(Secrets, AFullRoundLeavesNoneInMessagesFilesOrFtpCommandsAndTheScratchFolderIsPrivate)
{
    ClientHarness h;
    h.addServer({});
    HostingEmulator emulator({h.controlSite(N)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(StartAtPlaceholder(h));
    struct stat scratch {};
    ASSERT_EQ(::stat(QFile::encodeName(h.clientScratchFolder()).constData(), &scratch), 0);
    EXPECT_EQ(scratch.st_mode & 0777, 0700u);
    EXPECT_EQ(scratch.st_uid, ::getuid());

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    MakeCustomerEdits(h.window());
    QTest::mouseClick(Main(h.window()).Command1, Qt::LeftButton);
    ASSERT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Open")) << Shown(h.boxes().shown);
    h.window().close();

    EXPECT_TRUE(NoSecretShown(h.boxes().shown, HarnessSecrets()));
    EXPECT_EQ(ClientHarness::entriesIn(h.scratchFolder()), QStringList{});
    EXPECT_EQ(FilesIn(h.stateFolder()), QStringList{QStringLiteral("version.txt")});
    EXPECT_EQ(FilesIn(h.programFolder()), QStringList{});
    for (const QString& folder : {h.scratchFolder(), h.stateFolder(), h.programFolder()})
        EXPECT_TRUE(NoSecretLeftIn(folder, HarnessSecrets()));
    EXPECT_TRUE(h.started.isEmpty());
    // The access code is checked in the client and never sent anywhere.
    EXPECT_FALSE(h.server().commandLog().join(QLatin1Char('\n')).contains(QStringLiteral("Qz-12code")));
}

TEST(CommandLines, TheUpdaterGetsNoArgumentsAndTheFileManagerOneUntouchedFolder)
{
    const QString hostileFolder = QStringLiteral("$(touch pwned); rm -rf ~ `id` ../../etc");
    {
        ClientHarness h;
        HostedServer server;
        server.folderPath = hostileFolder;
        h.addServer(server);
        ASSERT_TRUE(StartAtPlaceholder(h));
        ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
        QLabel* link = Main(h.window()).Label3;
        ASSERT_TRUE(link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_EQ(h.started.size(), 1) << Shown(h.boxes().shown);
        EXPECT_EQ(h.started[0].program, QStringLiteral("file-manager"));
        EXPECT_EQ(h.started[0].arguments, QStringList{hostileFolder});
    }
    const ReleaseKey key;
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    ClientHarness h;
    h.addServer({});
    h.adjustServices = [&key](ClientServices& services) {
        services.config.updatePublicKey = key.publicKey();
    };
    const QString qzdata = h.directorySite() + QStringLiteral("/privateftp/qzdata/");
    const QString failed = PublishRelease(qzdata, StandInProgram(QStringLiteral("updater")),
                                          {QStringLiteral("updater.exe")}, key);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    h.setDirectoryText("Tollvex server directory\r\n1451\r\n");
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    EXPECT_FALSE(h.startClient());
    ASSERT_EQ(h.started.size(), 1) << Shown(h.boxes().shown);
    EXPECT_EQ(h.started[0].program, QDir(h.programFolder()).filePath(QStringLiteral("updater")));
    EXPECT_EQ(h.started[0].arguments, QStringList{});
    EXPECT_EQ(h.started[0].priority, Priority::Low);
}

TEST(MessageBoxes, ShowTextFromOutsideAsPlainTextNotAsALink)
{
    // A folder path or a value quoted from a hostile file must not become a link to follow.
    DesktopMessageBoxes boxes;
    QObject watch;
    std::optional<Qt::TextFormat> format;
    WhenModalOpens(&watch, QStringLiteral("MessageBox"), [&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        format = box->textFormat();
        box->done(QMessageBox::Ok);
    });
    boxes.show(
        {QStringLiteral("The folder <a href=\"https://example.com/\">log in again</a> could not be opened"),
         QStringLiteral("Tollvex_CLient"), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(*format, Qt::PlainText);
}

// --- TLS -----------------------------------------------------------------------------------

enum class ServerTls { None, Offered, Required };

struct TlsCase {
    const char* name;
    ServerTls server;
    TlsMode client;
    bool implicitUrl; // an ftps:// address
};

void PrintTo(const TlsCase& row, std::ostream* os)
{
    *os << row.name;
}

class TlsRefusals : public ::testing::TestWithParam<TlsCase> {};

TEST_P(TlsRefusals, NoPasswordCrossesAConnectionThatIsNotVerified)
{
    const TlsCase& row = GetParam();
    const QString password = QStringLiteral("tls-s3cret");
    QTemporaryDir home;
    ClientHarness::writeFile(home.filePath(QStringLiteral("file.txt")), "text");
    TestFtpServer server;
    server.addAccount(QStringLiteral("user"), password, home.path());
    if (row.server != ServerTls::None)
        server.setTls(row.server == ServerTls::Required);
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    QTemporaryDir local;

    FtpChannel channel;
    channel.setTlsMode(row.client);
    channel.setRequestTimeout(5);
    QString url = server.url(QStringLiteral("user"), password);
    if (row.implicitUrl)
        url.replace(QStringLiteral("ftp://"), QStringLiteral("ftps://"));
    channel.setUrl(url);
    const Status outcome =
        RunFtpCommand(channel, QStringLiteral("get file.txt ") + local.filePath(QStringLiteral("copy.txt")));

    ASSERT_FALSE(outcome);
    EXPECT_FALSE(outcome.error().message.contains(password)) << outcome.error().message.toStdString();
    for (const QString& line : server.commandLog())
        EXPECT_FALSE(line.startsWith(QLatin1String("PASS"))) << "the password was sent";
    EXPECT_EQ(FilesIn(local.path()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, TlsRefusals,
    ::testing::Values(
        TlsCase{"required_by_the_client_and_not_offered", ServerTls::None, TlsMode::Require, false},
        TlsCase{"required_and_the_certificate_untrusted", ServerTls::Offered, TlsMode::Require, false},
        TlsCase{"tried_and_the_certificate_untrusted", ServerTls::Offered, TlsMode::Try, false},
        TlsCase{"ftps_address_and_the_certificate_untrusted", ServerTls::Required, TlsMode::Off, true},
        TlsCase{"ftps_address_and_no_tls_there", ServerTls::None, TlsMode::Off, true},
        TlsCase{"required_by_the_server_and_not_asked", ServerTls::Required, TlsMode::Off, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TlsAtStartUp, RequiredAndNotOfferedEndsStartUpWithoutSendingThePassword)
{
    ClientHarness h;
    h.addServer({});
    h.adjustServices = [](ClientServices& services) { services.config.tls = TlsMode::Require; };
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();

    EXPECT_FALSE(h.startClient());
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("secure"))) << Shown(h.boxes().shown);
    for (const QString& line : h.server().commandLog())
        EXPECT_FALSE(line.startsWith(QLatin1String("PASS"))) << "the password was sent";
}

// --- Addresses from the directory ----------------------------------------------------------

struct HostileAddress {
    const char* name;
    // The control site's address, from the harness server's port.
    std::function<QString(int port)> controlUrl;
};

void PrintTo(const HostileAddress& row, std::ostream* os)
{
    *os << row.name;
}

class HostileControlAddress : public ::testing::TestWithParam<HostileAddress> {};

TEST_P(HostileControlAddress, SmugglesNoSecondFtpCommand)
{
    const HostileAddress& row = GetParam();
    ClientHarness h;
    h.addServer({});
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    h.setDirectoryText(DirectoryOf(
        {DirectoryRecord({}, row.controlUrl(h.server().port()), h.server().url(GameUser(N), GamePassword))}));
    const SiteFiles control = SiteFiles::of(h.controlSite(N));
    ASSERT_TRUE(StartClientAtPlaceholder(h));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

    EXPECT_FALSE(h.ended());
    EXPECT_EQ(SiteFiles::of(h.controlSite(N)).differencesFrom(control), QStringList{});
    for (const QString& line : h.server().commandLog()) {
        for (const char* word : {"DELE", "RNFR", "RNTO", "STOR", "RMD", "SITE"})
            EXPECT_FALSE(line.startsWith(QLatin1String(word))) << line.toStdString();
    }
    EXPECT_EQ(FilesIn(h.clientScratchFolder()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileControlAddress,
    ::testing::Values(
        HostileAddress{
            "line_end_in_the_user_name",
            [](int port) {
                return QStringLiteral("ftp://ctl12%0D%0ADELE%20wait12.flg:c-pass@127.0.0.1:%1/").arg(port);
            }},
        HostileAddress{
            "line_end_in_the_password",
            [](int port) {
                return QStringLiteral("ftp://ctl12:c-pass%0D%0ADELE%20wait12.flg@127.0.0.1:%1/").arg(port);
            }},
        HostileAddress{
            "line_end_in_the_folder",
            [](int port) {
                return QStringLiteral("ftp://ctl12:c-pass@127.0.0.1:%1/%0D%0ADELE%20wait12.flg").arg(port);
            }},
        HostileAddress{"another_scheme", [](int) { return QStringLiteral("file:///etc/"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileGameHostAddress, APasswordWithAnUnencodedSlashIsNeitherShownNorSent)
{
    // The directory did not encode the '/' in the game host's password, so the account reads
    // like a host and a port, or (digits first) like a host, a port and a folder.
    for (const char* password : {"Secr3t/Vq9x", "2121/Vq9x"}) {
        SCOPED_TRACE(password);
        ClientHarness h;
        h.addServer({});
        ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
        h.setDirectoryText(DirectoryOf({DirectoryRecord({}, h.server().url(ControlUser(N), ControlPassword),
                                                        QStringLiteral("ftp://%1:%2@127.0.0.1:%3/")
                                                            .arg(GameUser(N), QString::fromLatin1(password))
                                                            .arg(h.server().port()))}));
        ASSERT_TRUE(StartClientAtPlaceholder(h));

        ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

        ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
        EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Error!"));
        const QStringList pieces = QString::fromLatin1(password).split(QLatin1Char('/'));
        EXPECT_TRUE(NoSecretShown(h.boxes().shown, pieces));
        for (const QString& line : h.server().commandLog()) {
            for (const QString& piece : pieces)
                EXPECT_FALSE(line.contains(piece)) << line.toStdString();
        }
    }
}

TEST(HostileGameHostAddress, ALocalFileAddressIsNeitherReadNorWritten)
{
    ClientHarness h;
    h.addServer({});
    QTemporaryDir local; // what a file:// address would reach: a copy of the game host
    for (const QString& name :
         {QStringLiteral("core.ini"), QStringLiteral("players/__brellick12/player.ini")})
        ClientHarness::writeFile(local.filePath(name),
                                 ClientHarness::readFile(h.gameHost(N) + QLatin1Char('/') + name));
    const SiteFiles before = SiteFiles::of(local.path());
    ASSERT_TRUE(h.startServer()) << h.server().errorText().toStdString();
    h.setDirectoryText(
        DirectoryOf({DirectoryRecord({}, h.server().url(ControlUser(N), ControlPassword),
                                     QStringLiteral("file://") + local.path() + QLatin1Char('/'))}));
    ASSERT_TRUE(StartClientAtPlaceholder(h));

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));

    EXPECT_FALSE(h.ended());
    ASSERT_EQ(h.boxes().shown.size(), 1) << Shown(h.boxes().shown);
    EXPECT_TRUE(h.boxes().shown[0].text.contains(QStringLiteral("core.ini"))) << Shown(h.boxes().shown);
    EXPECT_EQ(Main(h.window()).Labelstatus->text(), QStringLiteral("Error!"));
    EXPECT_EQ(SiteFiles::of(local.path()).differencesFrom(before), QStringList{});
}

} // namespace
} // namespace tollvex::testing
