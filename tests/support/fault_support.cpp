/*
 * Supports tests of faults during a save. Snapshots of a site's files are compared with an
 * expected state, which SavedUpTo derives from a snapshot taken before MakeCustomerEdits.
 * Directory records let a server point at sites set up to fail, and two checks make sure no
 * harness secret reaches a message or a file. SmallDisk mounts a tmpfs that can be filled or made
 * read-only.
 */
#include "tests/support/fault_support.h"

#include "client/settings/settings_panel.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace tollvex::testing {

QString ControlUser(int number)
{
    return QStringLiteral("ctl%1").arg(number);
}

QString GameUser(int number)
{
    return QStringLiteral("game%1").arg(number);
}

QStringList HarnessSecrets()
{
    // These are the same password and access-code literals that client_harness.cpp uses; only the
    // default HostedServer access code is listed.
    return {QStringLiteral("dir-secret"), ControlPassword, GamePassword, QStringLiteral("Qz-12code")};
}

SiteFiles SiteFiles::of(const QString& folder)
{
    SiteFiles files;
    const QDir root(folder);
    // Hidden files are included, so a SmallDisk's .filler in the folder shows up as a file.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Keys are relative paths such as players/__brellick12/player.ini; a file that cannot be
        // opened is kept with the bytes "<unreadable>", so it still counts as present.
        files.m_files.insert(root.relativeFilePath(path),
                             file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

SiteFiles SiteFiles::with(const QString& path, const QByteArray& bytes) const
{
    SiteFiles changed = *this;
    changed.m_files.insert(path, bytes);
    return changed;
}

SiteFiles SiteFiles::withAnyContent(const QString& path) const
{
    SiteFiles changed = *this;
    // nullopt marks the file as expected with any content.
    changed.m_files.insert(path, std::nullopt);
    return changed;
}

QStringList SiteFiles::differencesFrom(const SiteFiles& expected) const
{
    QStringList differences;
    for (auto it = expected.m_files.cbegin(); it != expected.m_files.cend(); ++it) {
        if (!m_files.contains(it.key())) {
            // An any-content file that is absent is not reported, so a partial upload may or may
            // not have been kept.
            if (it.value())
                differences << QStringLiteral("missing ") + it.key();
            continue;
        }
        const std::optional<QByteArray>& now = m_files[it.key()];
        // Bytes are compared only where the expectation names them; the line reports the two
        // sizes, not the bytes.
        if (it.value() && now != it.value()) {
            differences << QStringLiteral("changed %1 (%2 bytes, expected %3)")
                               .arg(it.key())
                               .arg(now->size())
                               .arg(it.value()->size());
        }
    }
    // Each file present now but not expected is reported once as extra.
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (!expected.m_files.contains(it.key()))
            differences << QStringLiteral("extra ") + it.key();
    }
    return differences;
}

QByteArray DirectoryRecord(const HostedServer& s, const QString& controlUrl, const QString& settingsUrl)
{
    // Same line shape as ClientHarness::directoryText, but the two addresses come from the caller.
    return QStringLiteral("%1,\"%2\",\"%3\",\"%4\",%5,%6,\"%7\",\"%8\",\"%9\"\r\n")
        .arg(s.number)
        .arg(s.accessCode, s.closeStartFlag, s.openServerFlag, s.maxPlayersPrivate, s.maxPlayersPublic,
             controlUrl, settingsUrl, s.folderPath)
        .toLatin1();
}

QByteArray DirectoryOf(const QList<QByteArray>& records)
{
    QByteArray text = "Tollvex server directory\r\n1452\r\n";
    for (const QByteArray& record : records)
        text += record;
    return text;
}

void MakeCustomerEdits(Form1& window)
{
    const SettingsControls& panel = window.panel().controls();
    TypeOver(panel.Text_PWadmin, QStringLiteral("NewAdm99"));
    QTest::mouseClick(panel.BoxInvite, Qt::LeftButton);
    // Ctrl+End puts the cursor after the existing text, so NewFriend is added to the text rather
    // than replacing it.
    QTest::keyClick(panel.BoxInvite, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(panel.BoxInvite, QStringLiteral("NewFriend"));
    ClickIndicator(panel.OptionSierra[0]);
}

QString PlayerIni(int number)
{
    return QStringLiteral("players/__brellick%1/player.ini").arg(number);
}

QString InviteTxt(int number)
{
    return QStringLiteral("players/__brellick%1/invite.txt").arg(number);
}

QString MuzzleTxt(int number)
{
    return QStringLiteral("players/__brellick%1/muzzle.txt").arg(number);
}

SiteFiles SavedUpTo(const SiteFiles& before, int number, const QString& upTo)
{
    // This is the save's order, and the index of upTo decides how many changes are expected.
    // InviteTxt(12) gives 1, so player.ini and invite.txt change and core.ini stays; an upTo not
    // in the list, such as empty, gives -1 and the snapshot unchanged.
    const QStringList order{PlayerIni(number), InviteTxt(number), MuzzleTxt(number), CoreIni};
    const qsizetype last = order.indexOf(upTo);
    SiteFiles after = before;
    if (last >= 0) {
        // Each pattern is replaced once, and its trailing space stops it matching a longer value.
        after = after.with(PlayerIni(number),
                           ReplacedOnce(ReplacedOnce(before.file(PlayerIni(number)),
                                                     "admin_password=Adm1nQZ7 ", "admin_password=NewAdm99 "),
                                        "max_players=30 ", "max_players=16 "));
    }
    // Reaching muzzle.txt (index 2) adds nothing, since its expected content is the same as
    // before.
    if (last >= 1)
        after = after.with(InviteTxt(number), before.file(InviteTxt(number)) + "NewFriend");
    if (last >= 3)
        after = after.with(CoreIni, ReplacedOnce(before.file(CoreIni), "[SERVER]\r\nto_sierra=1",
                                                 "[SERVER]\r\nto_sierra=0"));
    return after;
}

::testing::AssertionResult NoSecretShown(const QList<MessageBoxes::Message>& shown,
                                         const QStringList& secrets)
{
    for (const MessageBoxes::Message& message : shown) {
        for (const QString& secret : secrets) {
            // The percent-encoded form is checked too, because a secret may sit inside a URL shown
            // in a message text.
            if (message.text.contains(secret) || message.title.contains(secret) ||
                message.text.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret))))
                return ::testing::AssertionFailure()
                       << "a message shows a secret: " << message.text.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NoSecretLeftIn(const QString& folder, const QStringList& secrets)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is skipped, so it counts as holding no secret.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QString& secret : secrets) {
            if (bytes.contains(secret.toLatin1()))
                return ::testing::AssertionFailure() << path.toStdString() << " holds a secret";
        }
    }
    return ::testing::AssertionSuccess();
}

SmallDisk::SmallDisk(const QString& folder, int kib)
    : m_folder(folder)
    , m_options(QByteArrayLiteral("size=") + QByteArray::number(kib) + QByteArrayLiteral("k,mode=0700"))
{
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder);
    // On refusal m_why keeps the errno text and m_mounted stays false, so the destructor unmounts
    // nothing.
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, m_options.constData()) != 0) {
        m_why = QStringLiteral("a small disk needs a tmpfs mount, which was refused (%1); run as root")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill(qint64 room)
{
    QFile filler(QDir(m_folder).filePath(QStringLiteral(".filler")));
    // Append keeps what an earlier fill wrote; Unbuffered sends each write to the file at once, so
    // a full disk shows in that write's result.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    struct statvfs disk {};
    if (statvfs(QFile::encodeName(m_folder).constData(), &disk) != 0)
        return false;
    // f_bavail times f_frsize is the free space in bytes. With 10000 free and room 1000, left is
    // 9000, and 17 blocks (8704 bytes) are written, stopping with 296 left.
    qint64 left = static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize) - room;
    const QByteArray block(512, 'f');
    while (left >= block.size() && filler.write(block) == block.size())
        left -= block.size();
    // What no longer fits a block may still take single bytes.
    while (room == 0 && filler.write("f", 1) == 1) {
    }
    return true;
}

void SmallDisk::freeUp()
{
    QFile::remove(QDir(m_folder).filePath(QStringLiteral(".filler")));
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    // The same options are passed again so the size stays; false when the remount is refused.
    const unsigned long flags = readOnly ? MS_REMOUNT | MS_RDONLY : MS_REMOUNT;
    return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, flags, m_options.constData()) ==
           0;
}

} // namespace tollvex::testing
