#include "common/app_config.h"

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
