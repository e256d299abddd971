// The history on the disk: entries come back byte for byte, stay private whatever the umask,
// are bounded per server, and a damaged one is shown as such.
#include "client/history/history_store.h"
#include "client/history/save_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tollvex {
namespace {

// Returns the permission bits of `path`, setuid, setgid and sticky included, read with lstat so a
// symbolic link reports its own mode and not its target's. A path that cannot be read gives 0,
// which never equals the 0700 or 0600 the tests expect.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the umask for the length of a test.
class Umask {
public:
    // umask returns the mask in force before, kept here so the destructor can put it back even
    // when an assertion ends the test early.
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Builds an entry whose loaded copy of each server file is `marker` followed by that file's name,
// so marker "4" gives "4core.ini" for the core file as the pruning test reads back. The date is
// the current UTC time.
HistoryEntry entryWith(const QString& server, const QByteArray& marker)
{
    HistoryEntry entry;
    entry.serverNumber = server;
    entry.date = QDateTime::currentDateTimeUtc();
    for (ServerFile file : AllServerFiles)
        entry.before[file] = marker + ServerFileName(file).toLatin1();
    return entry;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    // The members are initialised in the order declared: the temporary folder first, then `root`
    // inside it, then the store on `root`. Moving `store` above `root` would build it on an empty
    // path.
    QTemporaryDir temp;
    // Several missing levels lie below the temporary folder, so the store must create its parents
    // itself. The refusal test checks that the top "data" level is never created.
    QString root = temp.filePath(QStringLiteral("data/Brellick Software/Tollvex/history"));
    HistoryStore store{root};
};

TEST_F(HistoryStoreTest, AnEntryComesBackByteForByteAndOnlyItsOwnerCanReadIt)
{
    // With a zero umask a new file would be readable by everyone, so the 0700 and 0600 modes
    // checked below can only come from the store setting them.
    const Umask open(0);
    // All 256 byte values, NUL, CR and LF among them, must survive the trip through the disk
    // unchanged.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(static_cast<char>(b));

    HistoryEntry entry = entryWith(QStringLiteral("-3"), "loaded ");
    entry.before[ServerFile::Player] = everyByte;
    entry.before[ServerFile::Muzzle] = QByteArray();
    // `add` fills in `entry.id`, and the first entry of a server is numbered "000001".
    ASSERT_TRUE(store.add(entry).ok());
    EXPECT_EQ(entry.id, QStringLiteral("000001"));

    entry.sent = entry.before;
    // The appended CR LF checks that line ends in sent content are kept as they are.
    entry.sent[ServerFile::Player] = everyByte + "\r\nmore";
    entry.setFileOutcome(ServerFile::Player, FileOutcome::Reached);
    entry.setFileOutcome(ServerFile::Invite, FileOutcome::Failed);
    entry.outcome = EntryOutcome::Partial;
    // The CR LF and the backslash check that the description file keeps a multi-line failure text
    // exactly.
    entry.failure =
        QStringLiteral("invite.txt did not reach the game host.\r\nSecond line \\ with a backslash");
    entry.request = OpenRequest::None;
    entry.changedKeys = {QStringLiteral("max_players"), QStringLiteral("player.ini")};
    // `update` rewrites the entry under the id that `add` gave it.
    ASSERT_TRUE(store.update(entry).ok());

    const Result<HistoryEntry> read = store.read(QStringLiteral("-3"), entry.id);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const HistoryEntry& back = read.value();
    for (ServerFile file : AllServerFiles)
        EXPECT_EQ(back.before[file], entry.before[file]) << ServerFileName(file).toStdString();
    EXPECT_EQ(back.sent[ServerFile::Player], entry.sent[ServerFile::Player]);
    EXPECT_EQ(back.sent[ServerFile::Invite], entry.sent[ServerFile::Invite]);
    EXPECT_EQ(back.fileOutcomes, entry.fileOutcomes);
    EXPECT_EQ(back.outcome, EntryOutcome::Partial);
    EXPECT_EQ(back.failure, entry.failure);
    EXPECT_EQ(back.changedKeys, entry.changedKeys);
    EXPECT_EQ(back.date, entry.date);
    EXPECT_EQ(back.kind, EntryKind::Save);

    // The server's folder is "QZ" followed by its number, so "-3" lives in "QZ-3".
    const QString folder = root + QStringLiteral("/QZ-3/000001");
    for (const QString& dir : {root, root + QStringLiteral("/QZ-3"), folder})
        EXPECT_EQ(modeOf(dir), 0700u) << dir.toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 7) << files.join(QLatin1Char(' ')).toStdString(); // 4 loaded, 2 sent, description
    for (const QString& file : files)
        EXPECT_EQ(modeOf(folder + QLatin1Char('/') + file), 0600u) << file.toStdString();
}

TEST_F(HistoryStoreTest, KeepsTheNewestHundredPerServer)
{
    // Writes three more entries than are kept, numbered 000001 to 000103. The newest hundred are
    // 000004 to 000103, so the first three must be pruned.
    for (int i = 1; i <= HistoryStore::KeptEntries + 3; ++i) {
        HistoryEntry entry = entryWith(QStringLiteral("12"), QByteArray::number(i));
        ASSERT_TRUE(store.add(entry).ok()) << i;
    }
    // An entry for another server shows that pruning counts per server and leaves server 7 alone.
    HistoryEntry other = entryWith(QStringLiteral("7"), "other");
    ASSERT_TRUE(store.add(other).ok());

    const QList<HistoryEntry> listed = store.list(QStringLiteral("12")).value();
    ASSERT_EQ(listed.size(), HistoryStore::KeptEntries);
    // The list runs newest first.
    EXPECT_EQ(listed.first().id, QStringLiteral("000103"));
    EXPECT_EQ(listed.last().id, QStringLiteral("000004"));
    // Marker "4" with the core file's name gives "4core.ini", so entry 000004 kept its own
    // content.
    EXPECT_EQ(store.read(QStringLiteral("12"), QStringLiteral("000004")).value().before[ServerFile::Core],
              "4core.ini");
    EXPECT_FALSE(store.read(QStringLiteral("12"), QStringLiteral("000003")).ok());
    // Nothing half-removed or half-written is left beside the entries.
    EXPECT_EQ(QDir(root + QStringLiteral("/QZ12"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              HistoryStore::KeptEntries);
    EXPECT_EQ(store.list(QStringLiteral("7")).value().size(), 1);
}

TEST_F(HistoryStoreTest, ADamagedEntryIsListedAsSuchAndAHalfWrittenOneNotAtAll)
{
    HistoryEntry good = entryWith(QStringLiteral("12"), "good");
    HistoryEntry bad = entryWith(QStringLiteral("12"), "bad");
    ASSERT_TRUE(store.add(good).ok());
    ASSERT_TRUE(store.add(bad).ok());
    // The second entry, 000002, gets a description with an outcome value the store does not know.
    QFile description(root + QStringLiteral("/QZ12/") + bad.id + QStringLiteral("/entry.txt"));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write("format=1\noutcome=exploded\n");
    description.close();
    // Deleting a loaded file from the first entry leaves its description intact.
    QFile::remove(root + QStringLiteral("/QZ12/") + good.id + QStringLiteral("/core.ini.before"));
    // A ".new-" folder stands for an entry whose writing stopped before it was finished. The list
    // must not count it.
    ASSERT_TRUE(QDir(root + QStringLiteral("/QZ12")).mkdir(QStringLiteral(".new-abc123")));

    const QList<HistoryEntry> listed = store.list(QStringLiteral("12")).value();
    ASSERT_EQ(listed.size(), 2);
    // Newest first, so row 0 is the entry with the bad outcome. Its damage text names the unknown
    // value.
    EXPECT_TRUE(listed[0].damage.contains(QStringLiteral("exploded"))) << listed[0].damage.toStdString();
    // The missing loaded file is not reported by `list`, only by `read`.
    EXPECT_TRUE(listed[1].damage.isEmpty());
    const Result<HistoryEntry> read = store.read(QStringLiteral("12"), good.id);
    ASSERT_FALSE(read.ok());
    // The error names both the entry and the server it belongs to.
    EXPECT_TRUE(read.error().message.contains(QStringLiteral("Entry 000001 of the history of server QZ12")))
        << read.error().message.toStdString();
    EXPECT_TRUE(read.error().message.contains(QStringLiteral("core.ini.before")));
}

TEST_F(HistoryStoreTest, NamesOutsideTheHistoryAreRefused)
{
    // Each number is refused for both list and add: ones that climb out of the history, an empty
    // one, "123456", and one with a space.
    for (const char* number : {"../12", "12/..", "", "123456", "1 2"}) {
        EXPECT_FALSE(store.list(QString::fromLatin1(number)).ok()) << number;
        HistoryEntry entry = entryWith(QString::fromLatin1(number), "x");
        EXPECT_FALSE(store.add(entry).ok()) << number;
    }
    EXPECT_FALSE(store.read(QStringLiteral("12"), QStringLiteral("../../x")).ok());
    // No refused call created any folder, not even the top level of the history path.
    EXPECT_FALSE(QDir(temp.filePath(QStringLiteral("data"))).exists());
}

TEST_F(HistoryStoreTest, AFolderOpenToOthersIsMadePrivateAndOneOfAnotherUserRefused)
{
    // The history root is made beforehand and opened to group and others with mode 0755.
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    HistoryEntry entry = entryWith(QStringLiteral("12"), "x");
    // Adding an entry narrows the existing root back to 0700 instead of failing.
    ASSERT_TRUE(store.add(entry).ok());
    EXPECT_EQ(modeOf(root), 0700u);

    // Only root can give a folder to another user, so the second half is skipped for any other
    // user.
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QString theirs = temp.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkpath(theirs));
    // The folder is given to uid and gid 65534, which differ from root's. The store must then
    // refuse to write there.
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    HistoryStore foreign(theirs);
    const Status added = foreign.add(entry);
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(added.error().message.contains(QStringLiteral("belongs to another user")))
        << added.error().message.toStdString();
}

TEST(SaveRecorder, AHistoryThatCannotBeWrittenBecomesOneWarningAndTheEntryIsStillKnown)
{
    QTemporaryDir temp;
    // A plain file at "file" makes "file/history" impossible to create, so every write of the
    // history fails.
    const QString blocker = temp.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    HistoryStore store(blocker + QStringLiteral("/history"));
    const SettingKeys keys;
    SaveRecorder recorder(store, keys);

    // The recorder is told the server and the files as loaded before the save starts.
    recorder.begin(QStringLiteral("12"), entryWith(QStringLiteral("12"), "x").before);
    recorder.finish(Error{QStringLiteral("player.ini did not reach the game host.")});
    // The warning names the server, says the save went on, and includes the blocked path.
    const QString warning = recorder.takeWarning();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("The history of server QZ12 could not be written. The save "
                                                  "went on")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(blocker)) << warning.toStdString();
    // `takeWarning` hands the warning over once; the second call gets an empty string.
    EXPECT_TRUE(recorder.takeWarning().isEmpty());
    // The entry stays available in memory with outcome Failed even though it never reached the
    // disk.
    ASSERT_TRUE(recorder.entry().has_value());
    EXPECT_EQ(recorder.entry()->outcome, EntryOutcome::Failed);
}

} // namespace
} // namespace tollvex
