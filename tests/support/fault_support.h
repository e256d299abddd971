#pragma once

#include "tests/support/editing_support.h" // readable QString in failures
#include "tests/support/workflow_support.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tollvex::testing {

// How a faulty site meets the client: it serves (with the fault set up on it), nothing
// listens at its port, it refuses the account's password, or it never answers.
enum class Reach { Serving, Down, WrongPassword, Silent };

// The accounts the harness gives each server's sites.
QString ControlUser(int number);
QString GameUser(int number);
inline const QString ControlPassword = QStringLiteral("c-pass");
inline const QString GamePassword = QStringLiteral("g-pass");
// Every secret the harness hands the client: account passwords and the access code.
QStringList HarnessSecrets();

// Every file under a folder, by path relative to it, and its bytes: what a site held, to be
// compared with what it holds after a fault.
class SiteFiles {
public:
    static SiteFiles of(const QString& folder);

    // The same files with one changed or added, as the customer's save should leave them.
    SiteFiles with(const QString& path, const QByteArray& bytes) const;
    // One more file whose content is not known beforehand (a partial upload the server kept).
    SiteFiles withAnyContent(const QString& path) const;

    // What differs from `expected`, one line a file: missing, extra, or changed (with sizes).
    QStringList differencesFrom(const SiteFiles& expected) const;
    QByteArray file(const QString& path) const { return m_files.value(path).value_or(QByteArray()); }

private:
    QMap<QString, std::optional<QByteArray>> m_files; // no value: any content
};

// The directory line of one server whose control site and game host addresses are given.
QByteArray DirectoryRecord(const HostedServer& server, const QString& controlUrl, const QString& settingsUrl);
// A directory of format 1452 holding these records.
QByteArray DirectoryOf(const QList<QByteArray>& records);

// The customer's edits of the fault tests: a new admin password, one more invited driver and
// the address type "IP"; each of the four files the save sends then changes but muzzle.txt.
void MakeCustomerEdits(Form1& window);
// Paths of a game host's files relative to it.
QString PlayerIni(int number);
QString InviteTxt(int number);
QString MuzzleTxt(int number);
inline const QString CoreIni = QStringLiteral("core.ini");
// The game host as a complete save of those edits leaves it; `upTo` names the last file that
// reached the host in the save's order (player.ini, invite.txt, muzzle.txt, core.ini), empty
// for none.
SiteFiles SavedUpTo(const SiteFiles& before, int number, const QString& upTo);

// No message shown holds any of `secrets`.
::testing::AssertionResult NoSecretShown(const QList<MessageBoxes::Message>& shown,
                                         const QStringList& secrets);
// No file under `folder` holds any of `secrets`.
::testing::AssertionResult NoSecretLeftIn(const QString& folder, const QStringList& secrets);

// A small tmpfs mounted over a folder for the length of a test, to stand in for a full or
// read-only disk. Mounting needs root; where it is refused, mounted() is false and why()
// says so, and the test skips.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    // Fills all but `room` free bytes with a filler file; freeUp() removes it.
    bool fill(qint64 room = 0);
    void freeUp();
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    QByteArray m_options;
    bool m_mounted = false;
    QString m_why;
};

} // namespace tollvex::testing
