// Signature and checksum checks of downloaded programs, without a network.
#include "common/program_download.h"
#include "signing_key.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tollvex {
namespace {

using testing::SigningKey;

const QByteArray Program = QByteArrayLiteral("\x7f"
                                             "ELF a program of a few bytes\n\0with a zero byte");
const QString Name = QStringLiteral("Tollvex_Client.exe");

class SignatureTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SigningKey key;
};

TEST_F(SignatureTest, AcceptsAGoodSignatureWithTheKeyInEveryForm)
{
    const QByteArray signature = key.sign(Program);
    const QString pem = key.writePem(dir.filePath(QStringLiteral("release.pub.pem")));
    for (const QString& form :
         {key.rawBase64(), key.derBase64(), pem, QStringLiteral("  ") + pem + QStringLiteral(" ")}) {
        const Status checked = VerifySignature(Program, signature, form, Name);
        EXPECT_TRUE(checked.ok()) << form.toStdString() << ": " << checked.error().message.toStdString();
    }
}

TEST_F(SignatureTest, RefusesWhatTheKeyDidNotSign)
{
    const SigningKey otherKey;
    QByteArray changed = Program;
    changed[5] = 'e';
    const QByteArray good = key.sign(Program);
    const struct {
        const char* row;
        QByteArray data;
        QByteArray signature;
    } rows[] = {
        {"one byte of the program changed", changed, good},
        {"signed by another key", Program, otherKey.sign(Program)},
        {"signature cut short", Program, good.left(63)},
        {"signature with a byte more", Program, good + 'x'},
        {"empty signature", Program, QByteArray()},
        {"signature as base64 text", Program, good.toBase64()},
    };
    for (const auto& row : rows) {
        const Status checked = VerifySignature(row.data, row.signature, key.rawBase64(), Name);
        ASSERT_FALSE(checked.ok()) << row.row;
        EXPECT_TRUE(checked.error().message.contains(QStringLiteral("does not carry a valid signature")))
            << row.row << ": " << checked.error().message.toStdString();
        EXPECT_TRUE(checked.error().message.contains(Name)) << row.row;
    }
}

TEST_F(SignatureTest, NamesTheSettingWhenTheKeyCannotBeRead)
{
    const QString rsaPem = dir.filePath(QStringLiteral("rsa.pem"));
    QFile rsa(rsaPem);
    ASSERT_TRUE(rsa.open(QIODevice::WriteOnly));
    rsa.write("-----BEGIN PUBLIC KEY-----\nMFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAMv7nGmU3K6Bk5hS9fQYbY7tBY3+5S3e\n"
              "-----END PUBLIC KEY-----\n");
    rsa.close();
    const QString shortKey = QString::fromLatin1(QByteArray(31, 'k').toBase64());
    for (const QString& setting :
         {QStringLiteral("not a key"), shortKey, dir.filePath(QStringLiteral("missing.pem")), rsaPem}) {
        const Status checked = VerifySignature(Program, key.sign(Program), setting, Name);
        ASSERT_FALSE(checked.ok()) << setting.toStdString();
        EXPECT_TRUE(checked.error().message.contains(QStringLiteral("public_key")))
            << checked.error().message.toStdString();
    }
}

// The one command the hosting service signs a release with must give what we accept.
TEST_F(SignatureTest, AcceptsAReleaseSignedWithTheOpensslCommand)
{
    const QString openssl = QStringLiteral("/usr/bin/openssl");
    if (!QFileInfo(openssl).isExecutable())
        GTEST_SKIP() << "no openssl command on this machine";
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(openssl, arguments);
        return process.waitForFinished(-1) && process.exitCode() == 0;
    };
    QFile program(dir.filePath(Name));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(Program);
    program.close();
    ASSERT_TRUE(run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                     QStringLiteral("-out"), QStringLiteral("release-key.pem")}));
    ASSERT_TRUE(
        run({QStringLiteral("pkey"), QStringLiteral("-in"), QStringLiteral("release-key.pem"),
             QStringLiteral("-pubout"), QStringLiteral("-out"), QStringLiteral("release-key.pub.pem")}));
    ASSERT_TRUE(run(QStringLiteral("pkeyutl -sign -rawin -inkey release-key.pem -in Tollvex_Client.exe "
                                   "-out Tollvex_Client.exe.sig")
                        .split(QLatin1Char(' '))));

    QFile signature(dir.filePath(Name + QStringLiteral(".sig")));
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    const Status checked = VerifySignature(Program, signature.readAll(),
                                           dir.filePath(QStringLiteral("release-key.pub.pem")), Name);
    EXPECT_TRUE(checked.ok()) << checked.error().message.toStdString();
}

TEST(ChecksumTest, ComparesTheFirstWordWithTheSha256OfTheProgram)
{
    const QByteArray digest = QCryptographicHash::hash(Program, QCryptographicHash::Sha256).toHex();
    const struct {
        const char* row;
        QByteArray file;
        const char* error; // nullptr: accepted
    } rows[] = {
        {"digest alone", digest, nullptr},
        {"as sha256sum writes it", digest + "  Tollvex_Client.exe\n", nullptr},
        {"upper case, CRLF", digest.toUpper() + " *Tollvex_Client.exe\r\n", nullptr},
        {"another file's digest", QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex(),
         "damaged"},
        {"digest cut short", digest.left(63), "does not begin with a SHA-256"},
        {"name first", "Tollvex_Client.exe " + digest, "does not begin with a SHA-256"},
        {"empty file", QByteArray(), "does not begin with a SHA-256"},
    };
    for (const auto& row : rows) {
        const Status checked = VerifyChecksum(Program, row.file, Name);
        if (!row.error) {
            EXPECT_TRUE(checked.ok()) << row.row << ": " << checked.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(checked.ok()) << row.row;
        EXPECT_TRUE(checked.error().message.contains(QString::fromLatin1(row.error)))
            << row.row << ": " << checked.error().message.toStdString();
    }
}

TEST(ProgramFolderTest, NamesTheProgramsAndChecksTheFolderCanTakeFiles)
{
    QTemporaryDir dir;
    EXPECT_EQ(ProgramPath(dir.path(), QStringLiteral("updater")), dir.filePath(QStringLiteral("updater")));
    AppConfig config;
    config.installFolder = dir.path();
    EXPECT_EQ(ProgramFolder(config), dir.path());

    EXPECT_TRUE(CheckFolderWritable(dir.path()).ok());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());

    const Status missing = CheckFolderWritable(dir.filePath(QStringLiteral("gone")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("does not exist")));

    if (geteuid() == 0)
        return; // the administrator writes into any folder
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const Status readOnly = CheckFolderWritable(dir.path());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_FALSE(readOnly.ok());
    EXPECT_TRUE(readOnly.error().message.contains(QStringLiteral("does not accept new files")));
}

} // namespace
} // namespace tollvex
