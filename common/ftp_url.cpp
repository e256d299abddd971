#include "ftp_url.h"

#include <QUrl>

#include <algorithm>

namespace tollvex {

namespace {

bool isHostCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char('-') || c == QLatin1Char('_');
}

// ASCII only: QChar::isDigit() also takes the digits of other scripts, which no address holds.
bool isIpv6Character(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':') || c == QLatin1Char('.');
}

Error unreadable(const QString& why)
{
    return Error{QStringLiteral("The FTP address cannot be read: %1.").arg(why)};
}

QByteArray decoded(const QString& part)
{
    return QByteArray::fromPercentEncoding(part.toUtf8());
}

// A scheme as addresses spell one; anything else in front of "://" may be part of an account.
bool isSchemeName(const QString& text)
{
    if (text.isEmpty() || text.front() < QLatin1Char('a') || text.front() > QLatin1Char('z'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
               c == QLatin1Char('-') || c == QLatin1Char('.');
    });
}

} // namespace

Result<FtpSite> ParseFtpUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return unreadable(QStringLiteral("no address is set"));

    FtpSite site;
    QString rest = trimmed;
    if (const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://")); schemeEnd >= 0) {
        const QString scheme = trimmed.left(schemeEnd).toLower();
        if (scheme == QLatin1String("ftps"))
            site.secure = true;
        else if (scheme != QLatin1String("ftp"))
            return unreadable(QStringLiteral("it must begin with ftp:// or ftps://") +
                              (isSchemeName(scheme) ? QStringLiteral(", not %1://").arg(scheme) : QString()));
        rest = trimmed.mid(schemeEnd + 3);
    }

    const qsizetype pathStart = rest.indexOf(QLatin1Char('/'));
    // "user:pa/ss@host" cannot be told from a host "user" with a port and a folder: the
    // account may run past the '/', so nothing of it is quoted, and it is not guessed at.
    if (pathStart >= 0 && rest.indexOf(QLatin1Char('@'), pathStart) >= 0) {
        return unreadable(QStringLiteral("it holds an \"@\" behind a \"/\" (a \"/\" in a user name or "
                                         "password is written %2F, an \"@\" in a folder %40)"));
    }
    QString authority = pathStart < 0 ? rest : rest.left(pathStart);
    const QString path = pathStart < 0 ? QString() : rest.mid(pathStart + 1);

    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString account = authority.left(at);
        authority = authority.mid(at + 1);
        const qsizetype colon = account.indexOf(QLatin1Char(':'));
        site.user = decoded(colon < 0 ? account : account.left(colon));
        site.password = colon < 0 ? QByteArray() : decoded(account.mid(colon + 1));
        if (site.user.isEmpty())
            return unreadable(QStringLiteral("it has no user name before the @"));
        site.hasAccount = true;
    }

    QString portText;
    bool hasPort = false;
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return unreadable(QStringLiteral("the IPv6 address \"%1\" has no closing ]").arg(authority));
        site.host = authority.left(close + 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return unreadable(QStringLiteral("\"%1\" follows the IPv6 address").arg(after));
        hasPort = !after.isEmpty();
        portText = after.mid(1);
        const QString inner = site.host.mid(1, site.host.size() - 2);
        if (inner.isEmpty() || !std::all_of(inner.begin(), inner.end(), isIpv6Character))
            return unreadable(QStringLiteral("the IPv6 address %1 is not valid").arg(site.host));
    } else {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        hasPort = colon >= 0;
        site.host = hasPort ? authority.left(colon) : authority;
        portText = hasPort ? authority.mid(colon + 1) : QString();
        if (site.host.isEmpty())
            return unreadable(QStringLiteral("it names no host"));
        if (!std::all_of(site.host.begin(), site.host.end(), isHostCharacter))
            return unreadable(QStringLiteral("the host name \"%1\" is not valid").arg(site.host));
    }
    if (hasPort) {
        const bool digitsOnly = !portText.isEmpty() && portText.size() <= 5 &&
                                std::all_of(portText.begin(), portText.end(), [](QChar c) {
                                    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                                });
        const int port = digitsOnly ? portText.toInt() : 0;
        // The port's text is not repeated: in "user:password" without an '@' it is a password.
        if (port < 1 || port > 65535)
            return unreadable(
                QStringLiteral("the port behind the host name is not a number from 1 to 65535"));
        site.port = port;
    }

    site.folder = QString::fromLatin1(QByteArray::fromPercentEncoding(path.toLatin1()));
    while (site.folder.endsWith(QLatin1Char('/')) && site.folder.size() > 1)
        site.folder.chop(1);
    return site;
}

QString DescribeFtpSite(const FtpSite& site)
{
    QString text = site.secure ? QStringLiteral("ftps://") : QStringLiteral("ftp://");
    if (site.hasAccount)
        text += QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(site.user))) + QLatin1Char('@');
    text += site.host;
    if (site.port != 0)
        text += QLatin1Char(':') + QString::number(site.port);
    text += QLatin1Char('/');
    return text;
}

} // namespace tollvex
