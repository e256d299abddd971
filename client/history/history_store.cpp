/*
 * Keeps each server's history as numbered entry folders under root/QZ<number>. add writes a new
 * entry into a hidden ".new-" staging folder and then renames it to the next free number, so a
 * listing sees a whole entry or none. update later adds the sent files and rewrites the
 * description; list reads only descriptions, while read also loads file bytes. After each add,
 * prune renames entries beyond KeptEntries to ".old-" names before deleting them and clears stale
 * staging folders.
 */
#include "history_store.h"

#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace tollvex {

namespace {

// The description file inside each entry folder.
const QString DescriptionName = QStringLiteral("entry.txt");
// Ids are zero-padded to six digits: 42 becomes "000042", and larger numbers simply grow longer.
constexpr int IdWidth = 6;
// How many successive numbers add tries when its rename loses to another writer.
constexpr int NameClashRetries = 20;
// A staging folder this old was left by a client that ended while writing it.
constexpr qint64 StaleStagingSeconds = 24 * 60 * 60;

QString beforeName(ServerFile file)
{
    return ServerFileName(file) + QStringLiteral(".before");
}

QString sentName(ServerFile file)
{
    return ServerFileName(file) + QStringLiteral(".sent");
}

bool isEntryId(const QString& name)
{
    // At most 18 digits, so the number always fits in a qint64; the hidden ".new-" and ".old-"
    // folders never match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(name).hasMatch();
}

// The entry ids in a server's folder, oldest first.
QList<qint64> entryNumbers(const QString& folder)
{
    QList<qint64> numbers;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (isEntryId(name))
            numbers.append(name.toLongLong());
    }
    // Sorted by number, not by name, so 1000000 comes after 999999 even though their widths
    // differ.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString idText(qint64 number)
{
    return QStringLiteral("%1").arg(number, IdWidth, 10, QLatin1Char('0'));
}

Result<QString> makeStagingFolder(const QString& folder)
{
    // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created name afterwards.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".new-XXXXXX")));
    // mkdtemp creates the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return Error{
            QStringLiteral("Could not create a new entry in %1.").arg(QDir::toNativeSeparators(folder))};
    return QFile::decodeName(pattern);
}

Error unreadable(const QString& serverNumber, const QString& id, const QString& why)
{
    return Error{QStringLiteral("Entry %1 of the history of server QZ%2 cannot be read: %3")
                     .arg(id, serverNumber, why)};
}

} // namespace

QString DefaultHistoryFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // A relative data folder is not to be trusted; fall back to the usual one.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Brellick Software/Tollvex/history");
}

HistoryStore::HistoryStore(QString root)
    : m_root(root.isEmpty() ? DefaultHistoryFolder() : std::move(root))
{
}

Result<QString> HistoryStore::serverFolder(const QString& serverNumber) const
{
    // Accepts an optional minus sign and one to five digits; anything else, such as text with a
    // slash, is refused before it becomes part of a path.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,5}$"));
    if (!number.match(serverNumber).hasMatch())
        return Error{QStringLiteral("\"%1\" is not a server number.").arg(serverNumber.left(20))};
    return QDir(m_root).filePath(QStringLiteral("QZ") + serverNumber);
}

Result<QString> HistoryStore::entryFolder(const QString& serverNumber, const QString& id) const
{
    const Result<QString> folder = serverFolder(serverNumber);
    if (!folder)
        return folder.error();
    // The id check keeps names like ".." or "a/b" out of the path.
    if (!isEntryId(id))
        return Error{
            QStringLiteral("The history of server QZ%1 has no entry \"%2\".").arg(serverNumber, id.left(20))};
    return QDir(folder.value()).filePath(id);
}

Result<QList<HistoryEntry>> HistoryStore::list(const QString& serverNumber) const
{
    const Result<QString> folder = serverFolder(serverNumber);
    if (!folder)
        return folder.error();
    QList<HistoryEntry> entries;
    QList<qint64> numbers = entryNumbers(folder.value());
    // Reversed so that the listing is newest first.
    std::reverse(numbers.begin(), numbers.end());
    for (const qint64 number : numbers) {
        HistoryEntry entry;
        entry.id = idText(number);
        entry.serverNumber = serverNumber;
        const QString description =
            QDir(folder.value()).filePath(entry.id + QLatin1Char('/') + DescriptionName);
        // A read failure does not stop the listing: the entry is kept with its damage so the
        // caller can still show it.
        if (const Result<QByteArray> text = ReadWholeFile(description); !text)
            entry.damage = text.error().message;
        else if (const Status read = ReadEntryDescription(text.value(), entry); !read)
            entry.damage = unreadable(serverNumber, entry.id, read.error().message).message;
        entries.append(entry);
    }
    return entries;
}

Result<HistoryEntry> HistoryStore::read(const QString& serverNumber, const QString& id) const
{
    const Result<QString> folder = entryFolder(serverNumber, id);
    if (!folder)
        return folder.error();
    const QDir dir(folder.value());
    if (!dir.exists())
        return Error{QStringLiteral("The history of server QZ%1 has no entry %2.").arg(serverNumber, id)};
    HistoryEntry entry;
    entry.id = id;
    entry.serverNumber = serverNumber;
    const Result<QByteArray> description = ReadWholeFile(dir.filePath(DescriptionName));
    if (!description)
        return unreadable(serverNumber, id, description.error().message);
    if (const Status read = ReadEntryDescription(description.value(), entry); !read)
        return unreadable(serverNumber, id, read.error().message);
    // Before-bytes are read for every file, sent bytes only for files whose outcome is not
    // NotSent, matching what update writes.
    for (ServerFile file : AllServerFiles) {
        const Result<QByteArray> before = ReadWholeFile(dir.filePath(beforeName(file)));
        if (!before)
            return unreadable(serverNumber, id, before.error().message);
        entry.before[file] = before.value();
        if (entry.fileOutcome(file) == FileOutcome::NotSent)
            continue;
        const Result<QByteArray> sent = ReadWholeFile(dir.filePath(sentName(file)));
        if (!sent)
            return unreadable(serverNumber, id, sent.error().message);
        entry.sent[file] = sent.value();
    }
    // Set only after every file was read; any error above returns before this point.
    entry.hasBytes = true;
    return entry;
}

Status HistoryStore::add(HistoryEntry& entry)
{
    const Result<QString> folder = serverFolder(entry.serverNumber);
    if (!folder)
        return folder.error();
    // Root first, then the server folder, since the latter lives inside it.
    if (Status made = MakePrivateFolder(m_root); !made)
        return made;
    if (Status made = MakePrivateFolder(folder.value()); !made)
        return made;

    const Result<QString> staging = makeStagingFolder(folder.value());
    if (!staging)
        return staging.error();
    // Every failure after the staging folder exists removes it, so no half-written entry is left
    // behind.
    const auto abandon = [&](const Error& error) -> Status {
        QDir(staging.value()).removeRecursively();
        return error;
    };
    const QDir dir(staging.value());
    // Only the before files and the description are written here; sent files come later through
    // update.
    for (ServerFile file : AllServerFiles) {
        if (Status written = WritePrivateFile(dir.filePath(beforeName(file)), entry.before[file]); !written)
            return abandon(written.error());
    }
    if (Status written = WritePrivateFile(dir.filePath(DescriptionName), EntryDescription(entry)); !written)
        return abandon(written.error());

    // Two clients saving the same server at once both take the next number; one rename wins.
    const QList<qint64> numbers = entryNumbers(folder.value());
    // One past the highest number, or 1 for an empty history.
    qint64 next = numbers.isEmpty() ? 1 : numbers.last() + 1;
    Status moved = Error{};
    // A failed rename is retried with the next number only while the target name exists, that is,
    // while another writer took it; any other failure ends the loop at once. After a break, `next`
    // is the number last tried.
    for (int attempt = 0; attempt < NameClashRetries; ++attempt, ++next) {
        moved = MoveFolderNoReplace(staging.value(), QDir(folder.value()).filePath(idText(next)));
        if (moved || !QFileInfo::exists(QDir(folder.value()).filePath(idText(next))))
            break;
    }
    if (!moved)
        return abandon(moved.error());
    // The caller's entry gets its id only once the rename has succeeded.
    entry.id = idText(next);
    // Pruning reports nothing; the add has already succeeded by now.
    prune(folder.value());
    return {};
}

Status HistoryStore::update(const HistoryEntry& entry)
{
    // Writes straight into the existing entry folder, without staging.
    const Result<QString> folder = entryFolder(entry.serverNumber, entry.id);
    if (!folder)
        return folder.error();
    const QDir dir(folder.value());
    for (ServerFile file : AllServerFiles) {
        // A NotSent file has no sent copy to write.
        if (entry.fileOutcome(file) == FileOutcome::NotSent)
            continue;
        if (Status written = WritePrivateFile(dir.filePath(sentName(file)), entry.sent[file]); !written)
            return written;
    }
    // The description comes last: it names sent files only once they are all on the disk.
    return WritePrivateFile(dir.filePath(DescriptionName), EntryDescription(entry));
}

void HistoryStore::prune(const QString& folder) const
{
    const QDir dir(folder);
    const QList<qint64> numbers = entryNumbers(folder);
    // numbers is oldest first, so the first size minus KeptEntries are removed: with 103 entries,
    // i runs from 0 to 2.
    for (qsizetype i = 0; i + KeptEntries < numbers.size(); ++i) {
        // Out of the listing first, so a removal cut short never shows as a damaged entry.
        const QString old = QStringLiteral(".old-") + idText(numbers[i]);
        // If the rename fails, the entry stays and is tried again at the next prune.
        if (MoveFolderNoReplace(dir.filePath(idText(numbers[i])), dir.filePath(old)))
            QDir(dir.filePath(old)).removeRecursively();
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Hidden is needed to see the dot-named folders. ".old-" leftovers are removed at any age,
    // ".new-" ones only after a day, since a running add may still be writing one.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const bool oldLeftOver = info.fileName().startsWith(QStringLiteral(".old-"));
        const bool staleStaging = info.fileName().startsWith(QStringLiteral(".new-")) &&
                                  info.lastModified().secsTo(now) > StaleStagingSeconds;
        if (oldLeftOver || staleStaging)
            QDir(info.filePath()).removeRecursively();
    }
}

} // namespace tollvex
