#include "test_certificates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace tollvex::testing {

namespace {

const QStringList NewKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
const QString ServerName = QStringLiteral("subjectAltName=IP:127.0.0.1");

} // namespace

TestCertificates::TestCertificates() = default;

QString TestCertificates::certificate(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".pem"));
}

QString TestCertificates::key(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".key"));
}

bool TestCertificates::run(const QStringList& arguments, QByteArray* output) const
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.join(QLatin1Char(' ')), openssl.errorString(),
                           QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    if (output)
        *output = openssl.readAllStandardOutput();
    return true;
}

bool TestCertificates::makeAuthority(const QString& name)
{
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKey +
               QStringList{QStringLiteral("-keyout"), key(name), QStringLiteral("-out"), certificate(name),
                           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/O=Tollvex Tests/CN=") + name, QStringLiteral("-addext"),
                           QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool TestCertificates::makeSigned(const QString& name, const QString& authority)
{
    const QString request = m_dir.filePath(name + QStringLiteral(".csr"));
    const QString extensions = m_dir.filePath(name + QStringLiteral(".ext"));
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly) || file.write(ServerName.toLatin1() + '\n') < 0) {
        m_error = QStringLiteral("cannot write %1").arg(extensions);
        return false;
    }
    file.close();
    return run(QStringList{QStringLiteral("req")} + NewKey +
               QStringList{QStringLiteral("-keyout"), key(name), QStringLiteral("-out"), request,
                           QStringLiteral("-subj"), QStringLiteral("/O=Tollvex Tests/CN=127.0.0.1")}) &&
           run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                QStringLiteral("-CA"), certificate(authority), QStringLiteral("-CAkey"), key(authority),
                QStringLiteral("-set_serial"), QStringLiteral("2"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), extensions, QStringLiteral("-out"),
                certificate(name)});
}

bool TestCertificates::makeSelfSigned(const QString& name)
{
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKey +
               QStringList{QStringLiteral("-keyout"), key(name), QStringLiteral("-out"), certificate(name),
                           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/O=Tollvex Tests/OU=") + name + QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), ServerName});
}

bool TestCertificates::copy(const QString& from, const QString& to)
{
    for (const auto& path : {&TestCertificates::certificate, &TestCertificates::key}) {
        const QString target = (this->*path)(to);
        QFile::remove(target);
        if (!QFile::copy((this->*path)(from), target)) {
            m_error = QStringLiteral("cannot copy %1 to %2").arg((this->*path)(from), target);
            return false;
        }
    }
    return true;
}

QString TestCertificates::fingerprint(const QString& name) const
{
    QByteArray printed;
    if (!run({QStringLiteral("x509"), QStringLiteral("-in"), certificate(name), QStringLiteral("-noout"),
              QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
             &printed))
        return {};
    // "sha256 Fingerprint=AB:CD:..."
    return QString::fromLatin1(printed.mid(printed.indexOf('=') + 1).trimmed());
}

QString TestCertificates::pin(const QString& name) const
{
    const QString publicKey = m_dir.filePath(name + QStringLiteral(".pub"));
    QByteArray der;
    if (!run({QStringLiteral("x509"), QStringLiteral("-in"), certificate(name), QStringLiteral("-noout"),
              QStringLiteral("-pubkey"), QStringLiteral("-out"), publicKey}) ||
        !run({QStringLiteral("pkey"), QStringLiteral("-pubin"), QStringLiteral("-in"), publicKey,
              QStringLiteral("-outform"), QStringLiteral("der")},
             &der))
        return {};
    return QStringLiteral("sha256//") +
           QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toBase64());
}

} // namespace tollvex::testing
