// The checks of a published program, without a network: the signature of its manifest, the
// manifest itself, the bytes against it, and whether this machine runs them.
#include "common/program_download.h"
#include "common/release_manifest.h"
#include "common/release_signature.h"
#include "tests/support/release_support.h"
#include "tests/support/signing_key.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {
namespace {

using testing::SigningKey;

// Only signed and verified as bytes. It is never read as a manifest here.
const QByteArray Manifest = QByteArrayLiteral("tollvex-release 1\nfile=updater.exe\n");

class SignatureTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SigningKey key;
};

TEST_F(SignatureTest, AcceptsAGoodSignatureWithTheKeyInEveryForm)
{
    // The key is given in four forms: raw base64, DER base64, the value writePem returns, and that
    // value padded with spaces, which must be trimmed.
    const QByteArray signature = key.sign(Manifest);
    const QString pem = key.writePem(dir.filePath(QStringLiteral("release.pub.pem")));
    for (const QString& form :
         {key.rawBase64(), key.derBase64(), pem, QStringLiteral("  ") + pem + QStringLiteral(" ")}) {
        const Status checked = VerifySignature(Manifest, signature, {form}, QStringLiteral("manifest"));
        EXPECT_TRUE(checked.ok()) << form.toStdString() << ": " << checked.error().message.toStdString();
    }
}

TEST_F(SignatureTest, AcceptsASignatureOfAnyTrustedKeyAndNothingElse)
{
    // Two trusted keys in different forms. The stranger's key is not trusted.
    const SigningKey other;
    const SigningKey stranger;
    const QStringList trusted{key.rawBase64(), other.derBase64()};
    QByteArray changed = Manifest;
    // Index 20 is the 'l' of "file", just after the 18-byte first line, so the text becomes
    // "fiXe=updater.exe".
    changed[20] = 'X';
    const QByteArray good = key.sign(Manifest);
    const struct {
        const char* row;
        QByteArray data;
        QByteArray signature;
        bool valid;
    } rows[] = {
        {"the first key's", Manifest, good, true},
        {"the second key's", Manifest, other.sign(Manifest), true},
        {"a stranger's", Manifest, stranger.sign(Manifest), false},
        {"one byte of the text changed", changed, good, false},
        {"signature cut short", Manifest, good.left(63), false},
        {"signature with a byte more", Manifest, good + 'x', false},
        {"empty signature", Manifest, QByteArray(), false},
        {"signature as base64 text", Manifest, good.toBase64(), false},
    };
    // Every rejected row must produce the same wording.
    for (const auto& row : rows) {
        const Status checked = VerifySignature(row.data, row.signature, trusted, QStringLiteral("manifest"));
        EXPECT_EQ(checked.ok(), row.valid) << row.row;
        if (!row.valid) {
            EXPECT_TRUE(checked.error().message.contains(QStringLiteral("does not carry a valid signature")))
                << row.row << ": " << checked.error().message.toStdString();
        }
    }
    // With no trusted keys, even a good signature is refused.
    EXPECT_FALSE(VerifySignature(Manifest, good, {}, QStringLiteral("manifest")).ok());
}

TEST_F(SignatureTest, NamesTheSettingWhenTheKeyCannotBeRead)
{
    // A PEM public-key file that VerifySignature must not accept as a release key.
    const QString rsaPem = dir.filePath(QStringLiteral("rsa.pem"));
    QFile rsa(rsaPem);
    ASSERT_TRUE(rsa.open(QIODevice::WriteOnly));
    rsa.write("-----BEGIN PUBLIC KEY-----\nMFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAMv7nGmU3K6Bk5hS9fQYbY7tBY3+5S3e\n"
              "-----END PUBLIC KEY-----\n");
    rsa.close();
    // Base64 text of 31 bytes.
    const QString shortKey = QString::fromLatin1(QByteArray(31, 'k').toBase64());
    for (const QString& setting :
         {QStringLiteral("not a key"), shortKey, dir.filePath(QStringLiteral("missing.pem")), rsaPem}) {
        // The first key is good and the signature is valid. Still, one unreadable setting fails
        // the whole check, and the message names the public_key setting.
        const Status checked = VerifySignature(Manifest, key.sign(Manifest), {key.rawBase64(), setting},
                                               QStringLiteral("manifest"));
        ASSERT_FALSE(checked.ok()) << setting.toStdString();
        EXPECT_TRUE(checked.error().message.contains(QStringLiteral("public_key")))
            << checked.error().message.toStdString();
    }
}

TEST(TrustedKeys, AreTheBuiltInKeyAndTheSettingsKey)
{
    AppConfig config;
    // A build without a key contributes nothing, not an empty entry.
    const QStringList builtIn =
        BuiltInReleaseKey().isEmpty() ? QStringList() : QStringList{BuiltInReleaseKey()};
    EXPECT_EQ(TrustedReleaseKeys(config), builtIn);
    // The setting is trimmed and added after the built-in key.
    config.updatePublicKey = QStringLiteral("  /etc/tollvex/release.pub.pem ");
    EXPECT_EQ(TrustedReleaseKeys(config),
              builtIn + QStringList{QStringLiteral("/etc/tollvex/release.pub.pem")});
}

// The lines come in the order file, platform, version, size, sha256. By default the digest is 64
// 'a's.
QByteArray manifestText(const QByteArray& digest = QByteArray(64, 'a'))
{
    return "tollvex-release 1\nfile=Tollvex_Client.exe\nplatform=" + ThisPlatform().toLatin1() +
           "\nversion=1453\nsize=120\nsha256=" + digest + "\n";
}

TEST(ManifestTest, ReadsTheFiveLinesAndRefusesAnythingUnclear)
{
    // A null error means the text must read back as exactly the values manifestText writes.
    const struct {
        const char* row;
        QByteArray text;
        const char* error; // nullptr: read
    } rows[] = {
        {"as the release script writes it", manifestText(), nullptr},
        {"CR LF line ends", manifestText().replace("\n", "\r\n"), nullptr},
        {"no line end at the end", manifestText().chopped(1), nullptr},
        {"a key of a later release", manifestText() + "notes=faster\n", nullptr},
        {"upper-case digest", manifestText(QByteArray(64, 'A')), nullptr},
        {"empty", QByteArray(), "does not begin with the line"},
        {"another first line", manifestText().replace("tollvex-release 1", "tollvex-release 2"),
         "does not begin with the line"},
        {"a program instead of a manifest",
         "\x7f"
         "ELF\x02\x01\x01",
         "does not begin with the line"},
        {"a line without =", manifestText() + "platform\n", "not of the form key=value"},
        {"a key twice", manifestText() + "version=9999\n", "names version twice"},
        {"no digest", manifestText().replace("sha256=", "sha512="), "has no line sha256="},
        {"version not a number", manifestText().replace("1453", "1453a"),
         "version that is not a whole number"},
        {"version negative", manifestText().replace("1453", "-1453"), "version that is not a whole number"},
        {"version of 19 digits", manifestText().replace("1453", "1234567890123456789"),
         "version that is not a whole number"},
        {"size 0", manifestText().replace("size=120", "size=0"), "size that is not"},
        {"size in hex", manifestText().replace("size=120", "size=0x78"), "size that is not"},
        {"digest cut short", manifestText(QByteArray(63, 'a')), "not 64 hex digits"},
        {"digest not hex", manifestText(QByteArray(64, 'g')), "not 64 hex digits"},
    };
    for (const auto& row : rows) {
        const Result<ReleaseManifest> read = ReadReleaseManifest(row.text, QStringLiteral("x.release"));
        if (!row.error) {
            ASSERT_TRUE(read.ok()) << row.row << ": " << read.error().message.toStdString();
            EXPECT_EQ(read.value().file, QStringLiteral("Tollvex_Client.exe")) << row.row;
            EXPECT_EQ(read.value().platform, ThisPlatform()) << row.row;
            EXPECT_EQ(read.value().version, 1453) << row.row;
            EXPECT_EQ(read.value().size, 120) << row.row;
            // The upper-case row also expects 64 lower-case 'a's, so the reader lowers the
            // digest's case.
            EXPECT_EQ(read.value().sha256, QByteArray(64, 'a')) << row.row;
            continue;
        }
        ASSERT_FALSE(read.ok()) << row.row;
        EXPECT_TRUE(read.error().message.contains(QString::fromLatin1(row.error)))
            << row.row << ": " << read.error().message.toStdString();
    }
}

TEST(ManifestTest, FitsOnlyTheFileThePlatformAndAReleaseNoOlderThanAsked)
{
    const ReleaseManifest manifest{QStringLiteral("Tollvex_Client.exe"), ThisPlatform(), 1453, 120, {}};
    // `wanted` gives the file name and the lowest release accepted. Against version 1453, a wanted
    // 1452 or 1453 fits and 1454 does not. Names are compared case-sensitively.
    const struct {
        const char* row;
        ReleaseManifest manifest;
        ReleaseWanted wanted;
        const char* error; // nullptr: fits
    } rows[] = {
        {"the release asked for", manifest, {QStringLiteral("Tollvex_Client.exe"), 1453}, nullptr},
        {"a newer release", manifest, {QStringLiteral("Tollvex_Client.exe"), 1452}, nullptr},
        {"an older release",
         manifest,
         {QStringLiteral("Tollvex_Client.exe"), 1454},
         "older than release 1454"},
        {"the client offered as the updater",
         manifest,
         {QStringLiteral("updater.exe"), 1453},
         "is that of Tollvex_Client.exe"},
        {"a name differing in case", manifest, {QStringLiteral("tollvex_client.exe"), 1453}, "is that of"},
        {"another platform",
         {QStringLiteral("Tollvex_Client.exe"), QStringLiteral("windows-x86"), 1453, 120, {}},
         {QStringLiteral("Tollvex_Client.exe"), 1453},
         "is a release for windows-x86"},
    };
    for (const auto& row : rows) {
        const Status fits = CheckReleaseManifest(row.manifest, row.wanted);
        if (!row.error) {
            EXPECT_TRUE(fits.ok()) << row.row << ": " << fits.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(fits.ok()) << row.row;
        EXPECT_TRUE(fits.error().message.contains(QString::fromLatin1(row.error)))
            << row.row << ": " << fits.error().message.toStdString();
    }
}

TEST(ManifestTest, TheBytesMustHaveItsSizeAndDigest)
{
    const QByteArray program = testing::StandInProgram(QStringLiteral("new"));
    const ReleaseManifest manifest{QStringLiteral("updater.exe"), ThisPlatform(), 1453, program.size(),
                                   QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex()};
    EXPECT_TRUE(CheckReleaseBytes(program, manifest).ok());
    QByteArray changed = program;
    // The size is unchanged, so only the digest can differ.
    changed[changed.size() - 2] = 'x';
    const Status damaged = CheckReleaseBytes(changed, manifest);
    ASSERT_FALSE(damaged.ok());
    EXPECT_TRUE(damaged.error().message.contains(QStringLiteral("SHA-256")));
    // One byte short: the message states the size the manifest expects.
    const Status cut = CheckReleaseBytes(program.chopped(1), manifest);
    ASSERT_FALSE(cut.ok());
    EXPECT_TRUE(cut.error().message.contains(QStringLiteral("states %1 bytes").arg(program.size())))
        << cut.error().message.toStdString();
}

TEST(MachineTest, RunsOnlyElfProgramsOfThisMachine)
{
    const QByteArray standIn = testing::StandInProgram(QStringLiteral("new"));
    const auto patched = [&standIn](qsizetype at, char value) {
        QByteArray program = standIn;
        program[at] = value;
        return program;
    };
    const struct {
        const char* row;
        QByteArray program;
        const char* error; // nullptr: runs here
    } rows[] = {
        {"a program built here", standIn, nullptr},
        {"one that cannot start but is well-formed", testing::UnstartableProgram(), nullptr},
        {"a Windows program", QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(4096, '\0'),
         "not an ELF program"},
        {"a shell script", "#!/bin/sh\necho hello\n", "not an ELF program"},
        {"the ELF header cut short", standIn.left(40), "not an ELF program"},
        {"another processor", testing::ProgramOfAnotherMachine(), "another kind of processor"},
        {"another word size", patched(EI_CLASS, ELFCLASS32 + ELFCLASS64 - standIn[EI_CLASS]), "another"},
        {"another operating system", patched(EI_OSABI, ELFOSABI_FREEBSD), "another operating system"},
        {"an object file, not a program", patched(offsetof(Elf64_Ehdr, e_type), ET_REL),
         "not a program file"},
    };
    for (const auto& row : rows) {
        // The name passed here appears in the error messages.
        const Status runs = CheckRunsOnThisMachine(row.program, QStringLiteral("updater.exe"));
        if (!row.error) {
            EXPECT_TRUE(runs.ok()) << row.row << ": " << runs.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(runs.ok()) << row.row;
        EXPECT_TRUE(runs.error().message.contains(QString::fromLatin1(row.error)))
            << row.row << ": " << runs.error().message.toStdString();
    }
}

TEST(ProgramFolderTest, NamesTheProgramsAndChecksTheFolderCanTakeFiles)
{
    QTemporaryDir dir;
    // Only the folder and the name are joined; no extension is added.
    EXPECT_EQ(ProgramPath(dir.path(), QStringLiteral("updater")), dir.filePath(QStringLiteral("updater")));
    EXPECT_EQ(PreviousPath(dir.filePath(QStringLiteral("updater"))),
              dir.filePath(QStringLiteral("updater.previous")));
    AppConfig config;
    config.installFolder = dir.path();
    EXPECT_EQ(ProgramFolder(config), dir.path());

    // The check must leave no test file behind in the folder.
    EXPECT_TRUE(CheckFolderWritable(dir.path()).ok());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());

    const Status missing = CheckFolderWritable(dir.filePath(QStringLiteral("gone")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("does not exist")));

    // The administrator writes into any folder, so the read-only case cannot be shown.
    if (geteuid() == 0)
        return; // the administrator writes into any folder
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const Status readOnly = CheckFolderWritable(dir.path());
    // The permissions are restored before the assertions, so a failure does not leave the folder
    // unremovable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_FALSE(readOnly.ok());
    EXPECT_TRUE(readOnly.error().message.contains(QStringLiteral("does not accept new files")));
}

TEST(StagedProgramTest, KeepsTheProgramInUseAsPreviousBeforeTheNewOneTakesItsName)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Tollvex_Client"));
    const QString staged = dir.filePath(QStringLiteral(".staged"));
    // The installed program holds "old" and the staged one holds "new".
    for (const auto& [path, bytes] :
         {std::pair{target, QByteArray("old")}, std::pair{staged, QByteArray("new")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The inode of the file in use, kept to check that install() moved this very file rather than
    // copying it.
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &before), 0);

    const Result<bool> installed = StagedProgram(staged, target).install();

    ASSERT_TRUE(installed.ok()) << installed.error().message.toStdString();
    EXPECT_TRUE(installed.value());
    struct stat previous {};
    ASSERT_EQ(stat(QFile::encodeName(PreviousPath(target)).constData(), &previous), 0);
    EXPECT_EQ(previous.st_ino, before.st_ino); // the very file that was in use, not a copy
    QFile current(target);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), QByteArray("new"));
    // Only the new client and the previous one remain; the staged file is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Tollvex_Client"), QStringLiteral("Tollvex_Client.previous")}));
}

} // namespace
} // namespace tollvex
