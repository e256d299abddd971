#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace tollvex::testing {

// A program of this machine that, run, adds `label` as one line to "ran.txt" beside itself.
QByteArray StandInProgram(const QString& label);

// A program of this machine, whole and well-formed, that the system refuses to start: the
// stand-in with the program loader it names missing.
QByteArray UnstartableProgram();

// The stand-in marked as built for another processor than this one.
QByteArray ProgramOfAnotherMachine();

// An Ed25519 release key made by "tools/release new-key" in a folder of its own.
class ReleaseKey {
public:
    ReleaseKey();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString privateKeyFile() const { return m_folder.filePath(QStringLiteral("release-key.pem")); }
    // The public key in base64, as [update] public_key takes it.
    QString publicKey() const { return m_publicKey; }

private:
    QTemporaryDir m_folder;
    QString m_publicKey;
    QString m_error;
};

// One program as "tools/release sign" publishes it.
struct Release {
    Release(QString name, qint64 version = 1452, QString platform = {})
        : name(std::move(name))
        , version(version)
        , platform(std::move(platform))
    {
    }
    QString name;     // the name on the site: "Tollvex_Client.exe"
    qint64 version;   // the release version
    QString platform; // empty: read from the program by the script
};

// Publishes `program` into `folder` as release.name with its signed manifest, by running
// "tools/release sign". Returns the script's error output, empty on success.
QString PublishRelease(const QString& folder, const QByteArray& program, const Release& release,
                       const ReleaseKey& key);

} // namespace tollvex::testing
