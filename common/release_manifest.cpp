/*
 * Parses the signed text that describes a downloaded program, then checks that program against it
 * and against this computer. ReadReleaseManifest splits the text into lines, requires the fixed
 * first line, collects unique key=value pairs and validates the five required fields into a
 * ReleaseManifest, which the other checks take as input. CheckReleaseManifest compares the
 * manifest with the file asked for, this platform and the minimum version. CheckReleaseBytes
 * compares the download's size and SHA-256 digest with the manifest. CheckRunsOnThisMachine
 * compares the download's ELF header with that of the running program, read from /proc/self/exe.
 * Each check returns an Error whose message names what was refused and that the program was not
 * used.
 */
#include "release_manifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QSysInfo>

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

namespace tollvex {

namespace {

// Compared exactly, after any trailing CR is removed, so a different number after the word is
// refused rather than read.
const QByteArray FirstLine = QByteArrayLiteral("tollvex-release 1");
constexpr qsizetype Sha256HexSize = 64;
// 18 decimal digits stay below the qint64 maximum, which has 19 digits, so toLongLong cannot
// overflow on an accepted number.
constexpr int MaxNumberDigits = 18; // fits a qint64

bool isDigits(const QByteArray& text)
{
    // Empty text fails here, so "version=" is refused. Signs, spaces and a 19th digit fail too:
    // "1453" passes, while "-1" and " 1453" do not.
    return !text.isEmpty() && text.size() <= MaxNumberDigits &&
           std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isHex(const QByteArray& text)
{
    // Empty text passes this test; the caller's separate length check of 64 is what refuses it.
    return std::all_of(text.cbegin(), text.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The ELF header fields that decide whether a program runs here.
struct ElfIdentity {
    // ELFCLASS32 or ELFCLASS64 as read from e_ident; readElfIdentity refuses any other value.
    unsigned char elfClass = 0;
    unsigned char byteOrder = 0;
    unsigned osAbi = 0;
    unsigned type = 0;
    unsigned machine = 0;
    // Whether the version byte in e_ident is EV_CURRENT.
    bool currentVersion = false;
};

// Builds a 16-bit header field from two bytes in the file's own byte order. With bytes 0x3E 0x00
// at `at`, little-endian gives 0x003E and big-endian gives 0x3E00. The caller must already have
// checked that both bytes exist.
unsigned readHalf(const QByteArray& data, qsizetype at, unsigned char byteOrder)
{
    const auto low = static_cast<unsigned char>(data[byteOrder == ELFDATA2LSB ? at : at + 1]);
    const auto high = static_cast<unsigned char>(data[byteOrder == ELFDATA2LSB ? at + 1 : at]);
    return low | (high << 8U);
}

// Nothing when the bytes do not begin with a whole ELF header.
std::optional<ElfIdentity> readElfIdentity(const QByteArray& data)
{
    // A shorter buffer, or one without the ELF magic bytes, is not ELF. EI_NIDENT bytes must be
    // present before any e_ident index is read.
    if (data.size() < EI_NIDENT || !data.startsWith(QByteArrayLiteral(ELFMAG)))
        return std::nullopt;
    ElfIdentity id;
    id.elfClass = static_cast<unsigned char>(data[EI_CLASS]);
    id.byteOrder = static_cast<unsigned char>(data[EI_DATA]);
    id.osAbi = static_cast<unsigned char>(data[EI_OSABI]);
    // The header length depends on the class. An unknown class gives 0 and is refused below, so
    // e_type and e_machine are read only from a buffer long enough for the whole header.
    const qsizetype headerSize = id.elfClass == ELFCLASS64   ? qsizetype(sizeof(Elf64_Ehdr))
                                 : id.elfClass == ELFCLASS32 ? qsizetype(sizeof(Elf32_Ehdr))
                                                             : 0;
    if (headerSize == 0 || data.size() < headerSize ||
        (id.byteOrder != ELFDATA2LSB && id.byteOrder != ELFDATA2MSB))
        return std::nullopt;
    // In both classes e_type and e_machine directly follow the 16-byte e_ident, so the Elf64_Ehdr
    // offsets also fit a 32-bit header.
    id.type = readHalf(data, offsetof(Elf64_Ehdr, e_type), id.byteOrder);
    id.machine = readHalf(data, offsetof(Elf64_Ehdr, e_machine), id.byteOrder);
    id.currentVersion = static_cast<unsigned char>(data[EI_VERSION]) == EV_CURRENT;
    return id;
}

Result<ElfIdentity> runningProgram()
{
    // The running program's own header tells which class, byte order and machine this computer
    // runs.
    QFile self(QStringLiteral("/proc/self/exe"));
    std::optional<ElfIdentity> id;
    if (self.open(QIODevice::ReadOnly))
        id = readElfIdentity(self.read(sizeof(Elf64_Ehdr)));
    // A failed open and a header that cannot be read both end here, and the file's error text goes
    // into the message.
    if (!id) {
        return Error{
            QStringLiteral("Which programs this computer runs could not be read from /proc/self/exe (%1).")
                .arg(self.errorString())};
    }
    return *id;
}

} // namespace

QString ThisPlatform()
{
    // Joins the kernel type and the CPU architecture this build was compiled for, so "linux" and
    // "x86_64" give "linux-x86_64". A manifest's platform line must match this exactly.
    return QSysInfo::kernelType() + QLatin1Char('-') + QSysInfo::buildCpuArchitecture();
}

Result<ReleaseManifest> ReadReleaseManifest(const QByteArray& text, const QString& manifestName)
{
    // Every parse failure uses this wording, and `what` names the particular defect.
    const auto refuse = [&manifestName](const QString& what) {
        return Error{
            QStringLiteral("The signed release manifest %1 %2, so the program it describes was not used.")
                .arg(manifestName, what)};
    };
    // A final LF leaves an empty last element, which is removed so that "a\n" is one line. Then a
    // CR before each LF is chopped, so CR LF text parses like LF text. Empty text is refused by
    // the first-line test.
    QList<QByteArray> lines = text.split('\n');
    if (!text.isEmpty() && text.endsWith('\n'))
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.first() != FirstLine)
        return refuse(
            QStringLiteral("does not begin with the line \"%1\"").arg(QString::fromLatin1(FirstLine)));

    std::map<QByteArray, QByteArray> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The '=' must come after the first character. A line without '=', an empty line and "=x"
        // (an empty key) are all refused. Everything after the first '=' is the value, so "a=b=c"
        // gives the value "b=c".
        const qsizetype equals = lines[i].indexOf('=');
        if (equals <= 0)
            return refuse(QStringLiteral("has a line %1 that is not of the form key=value").arg(i + 1));
        const QByteArray key = lines[i].left(equals);
        // emplace keeps the existing entry and reports false, so a repeated key is refused even
        // when it repeats the same value. Unknown keys are stored but never read.
        if (!values.emplace(key, lines[i].mid(equals + 1)).second) {
            return refuse(
                QStringLiteral("names %1 twice (line %2)").arg(QString::fromLatin1(key)).arg(i + 1));
        }
    }
    // All five keys must be present before any is read, because operator[] below would otherwise
    // insert an empty value without notice.
    for (const char* key : {"file", "platform", "version", "size", "sha256"}) {
        if (!values.count(key))
            return refuse(QStringLiteral("has no line %1=").arg(QString::fromLatin1(key)));
    }

    ReleaseManifest manifest;
    // Latin-1 decoding maps each byte to one character, so no byte can make file or platform
    // unreadable.
    manifest.file = QString::fromLatin1(values["file"]);
    manifest.platform = QString::fromLatin1(values["platform"]);
    if (!isDigits(values["version"]))
        return refuse(QStringLiteral("states a version that is not a whole number"));
    manifest.version = values["version"].toLongLong();
    // Up to 18 digits convert without failure. "0" and "000" are refused as a program of no bytes.
    if (!isDigits(values["size"]) || values["size"].toLongLong() == 0)
        return refuse(QStringLiteral("states a size that is not a whole number of bytes above 0"));
    manifest.size = values["size"].toLongLong();
    if (values["sha256"].size() != Sha256HexSize || !isHex(values["sha256"]))
        return refuse(QStringLiteral("states a SHA-256 digest that is not 64 hex digits"));
    // Stored in lower case because CheckReleaseBytes compares it with QByteArray::toHex, which
    // writes lower-case digits.
    manifest.sha256 = values["sha256"].toLower();
    return manifest;
}

Status CheckReleaseManifest(const ReleaseManifest& manifest, const ReleaseWanted& wanted)
{
    // File and platform comparisons are exact and case-sensitive, so a manifest signed for another
    // file cannot vouch for this one.
    if (manifest.file != wanted.file) {
        return Error{QStringLiteral("The signed release manifest offered with %1 is that of %2, so the file "
                                    "offered as %1 was not used.")
                         .arg(wanted.file, manifest.file)};
    }
    if (manifest.platform != ThisPlatform()) {
        return Error{
            QStringLiteral("The new %1 is a release for %2, not for %3 (this computer), so it was not "
                           "used.")
                .arg(wanted.file, manifest.platform, ThisPlatform())};
    }
    // Equal versions pass; only a version strictly below minimumVersion is refused.
    if (manifest.version < wanted.minimumVersion) {
        return Error{
            QStringLiteral("The new %1 is release %2, older than release %3 that is needed here, so it "
                           "was not used.")
                .arg(wanted.file)
                .arg(manifest.version)
                .arg(wanted.minimumVersion)};
    }
    return {};
}

Status CheckReleaseBytes(const QByteArray& data, const ReleaseManifest& manifest)
{
    // The size is compared first, so a short download is reported as cut off without being hashed.
    if (data.size() != manifest.size) {
        return Error{
            QStringLiteral("The downloaded %1 is %2 bytes long, but its signed release manifest states "
                           "%3 bytes: it was cut off or replaced on the way, so it was not used.")
                .arg(manifest.file)
                .arg(data.size())
                .arg(manifest.size)};
    }
    // Both sides are lower-case hex, because the manifest's digest was lower-cased when it was
    // read.
    if (QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() != manifest.sha256) {
        return Error{
            QStringLiteral("The downloaded %1 does not match the SHA-256 digest of its signed release "
                           "manifest: it was damaged or replaced on the way, so it was not used.")
                .arg(manifest.file)};
    }
    return {};
}

Status CheckRunsOnThisMachine(const QByteArray& data, const QString& fileName)
{
    // The running program's header is read again on each call. If it cannot be read, nothing can
    // be compared, and that error is returned unchanged.
    const Result<ElfIdentity> here = runningProgram();
    if (!here)
        return here.error();
    const std::optional<ElfIdentity> program = readElfIdentity(data);
    // Only the first reason that applies is kept. An empty reason means the program passed every
    // test: executable or shared-object type, current version, System V or GNU ABI, and the class,
    // byte order and machine of the running program.
    QString why;
    if (!program)
        why = QStringLiteral("it is not an ELF program");
    else if ((program->type != ET_EXEC && program->type != ET_DYN) || !program->currentVersion)
        why = QStringLiteral("it is not a program file");
    else if (program->osAbi != ELFOSABI_SYSV && program->osAbi != ELFOSABI_GNU)
        why = QStringLiteral("it is built for another operating system");
    else if (program->elfClass != here.value().elfClass || program->byteOrder != here.value().byteOrder ||
             program->machine != here.value().machine)
        why = QStringLiteral("it is built for another kind of processor");
    if (why.isEmpty())
        return {};
    return Error{QStringLiteral("The new %1 is not a program this computer can run (%2), so it was not used.")
                     .arg(fileName, why)};
}

} // namespace tollvex
