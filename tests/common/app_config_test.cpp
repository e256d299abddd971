#include "common/app_config.h"
#include "tests/support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(AppConfigTest, MissingFilesMeanAllDefaults)
{
    const Result<AppConfig> config = LoadAppConfigFrom({dir.filePath(QStringLiteral("absent.conf"))});
    ASSERT_TRUE(config) << config.error().message.toStdString();
    const AppConfig& c = config.value();
    EXPECT_EQ(c.directory.port, 21);
    EXPECT_EQ(c.directory.user, QStringLiteral("qzdata"));
    EXPECT_EQ(c.directory.password, QStringLiteral("pqw7mzn2tbx5hrc4vfy6dua"));
    EXPECT_EQ(c.download.port, 21);
    EXPECT_EQ(c.download.user, QStringLiteral("qzcustomer"));
    EXPECT_EQ(c.download.password, QStringLiteral("mowlip"));
    EXPECT_EQ(c.transferTimeoutSeconds, 60);
    EXPECT_EQ(c.commandWaitSeconds, 10);
    EXPECT_EQ(c.tls, TlsMode::Try);
    EXPECT_TRUE(c.scratchFolder.isEmpty());
}

TEST_F(AppConfigTest, LaterFilesOverrideEarlierOnesKeyByKey)
{
    const QString system = write("system.conf", "[directory]\nhost = dir.example.net\nport = 2121\n"
                                                "[transfer]\ntimeout = 30\ntls = require\n");
    const QString user = write("user.conf", "; the user's own\n[Directory]\nPort = 2200\n"
                                            "[transfer]\ntls = Off\n[paths]\nscratch = /tmp/my scratch\n");
    const Result<AppConfig> config = LoadAppConfigFrom({system, user});
    ASSERT_TRUE(config) << config.error().message.toStdString();
    EXPECT_EQ(config.value().directory.host, QStringLiteral("dir.example.net"));
    EXPECT_EQ(config.value().directory.port, 2200);
    EXPECT_EQ(config.value().transferTimeoutSeconds, 30);
    EXPECT_EQ(config.value().tls, TlsMode::Off);
    EXPECT_EQ(config.value().scratchFolder, QStringLiteral("/tmp/my scratch"));
    EXPECT_EQ(config.value().download.host, AppConfig{}.download.host);
}

TEST_F(AppConfigTest, UnreadableValuesNameFileKeyAndValue)
{
    const struct {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"[directory]\nport = twenty-one\n", "directory/port", "twenty-one"},
        {"[download]\nport = 70000\n", "download/port", "70000"},
        {"[transfer]\ntls = maybe\n", "transfer/tls", "maybe"},
        {"[transfer]\ntimeout = 0\n", "transfer/timeout", "0"},
        {"[client]\ncommand_wait = soon\n", "client/command_wait", "soon"},
        {"[transfer]\npinned = ftp.example.net=sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\n",
         "transfer/pinned",
         "ftp.example.net=sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="}, // no port
        {"[transfer]\npinned = ftp.example.net:21=sha256//AAAA\n", "transfer/pinned",
         "ftp.example.net:21=sha256//AAAA"},
        {"[transfer]\npinned = ftp.example.net:21\n", "transfer/pinned", "ftp.example.net:21"},
        {"[transfer]\nca_file = missing.pem\n", "transfer/ca_file", "missing.pem"},
        {"[transfer]\nca_file = bad.conf\n", "transfer/ca_file", "bad.conf"}, // not PEM
    };
    for (const auto& c : cases) {
        const QString file = write("bad.conf", c.text);
        const Result<AppConfig> config = LoadAppConfigFrom({file});
        ASSERT_FALSE(config) << c.text;
        const QString message = config.error().message;
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.key))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.value))))
            << message.toStdString();
    }
    const QString broken = write("broken.conf", "[directory]\nhost\n");
    const Result<AppConfig> config = LoadAppConfigFrom({broken});
    ASSERT_FALSE(config);
    EXPECT_TRUE(config.error().message.contains(broken));
    EXPECT_TRUE(config.error().message.contains(QStringLiteral("line 2")));
}

TEST_F(AppConfigTest, PinnedLinesAddUpOverTheFilesAndCaFileIsTakenFromTheFilesFolder)
{
    testing::TestCertificates certificates;
    ASSERT_TRUE(certificates.makeAuthority(QStringLiteral("ca"))) << certificates.errorText().toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("certs")));
    ASSERT_TRUE(QFile::copy(certificates.certificate(QStringLiteral("ca")),
                            dir.filePath(QStringLiteral("certs/ca.pem"))));
    const QString pin = QStringLiteral(
        "sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="); // 32 bytes, as a SHA-256 digest
    const QString other = QStringLiteral("sha256//") + QString::fromLatin1(QByteArray(32, '\x7f').toBase64());
    const QString system = write(
        "system.conf",
        "[transfer]\npinned = FTP.Example.net:21=sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\n");
    const QString user =
        write("user.conf", QStringLiteral("[transfer]\nca_file = certs/ca.pem\npinned = [::1]:990=%1\n"
                                          "pinned = ftp.example.net:21 = %1\n")
                               .arg(other)
                               .toLatin1()
                               .constData());
    const Result<AppConfig> config = LoadAppConfigFrom({system, user});
    ASSERT_TRUE(config) << config.error().message.toStdString();
    EXPECT_EQ(config.value().caFile, dir.filePath(QStringLiteral("certs/ca.pem")));
    const QList<PinnedKey>& pinned = config.value().pinned;
    ASSERT_EQ(pinned.size(), 3);
    EXPECT_EQ(pinned[0].hostPort, QStringLiteral("ftp.example.net:21"));
    EXPECT_EQ(pinned[0].pin, pin);
    EXPECT_EQ(pinned[1].hostPort, QStringLiteral("[::1]:990"));
    EXPECT_EQ(pinned[2].hostPort, QStringLiteral("ftp.example.net:21"));
    EXPECT_EQ(pinned[2].pin, other);
}

TEST_F(AppConfigTest, FilesComeFromTheEnvironment)
{
    const QByteArray savedConfig = qgetenv("TOLLVEX_CONFIG");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");

    qputenv("TOLLVEX_CONFIG", "/somewhere/Tollvex.conf");
    const QStringList named = AppConfigFiles();
    qunsetenv("TOLLVEX_CONFIG");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QStringList layered = AppConfigFiles();

    qputenv("XDG_CONFIG_HOME", savedXdg);
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    if (!savedConfig.isNull())
        qputenv("TOLLVEX_CONFIG", savedConfig);

    EXPECT_EQ(named, QStringList{QStringLiteral("/somewhere/Tollvex.conf")});
    EXPECT_EQ(layered, (QStringList{QStringLiteral("/etc/xdg/Brellick Software/Tollvex.conf"),
                                    dir.path() + QStringLiteral("/Brellick Software/Tollvex.conf")}));
}

} // namespace
} // namespace tollvex
