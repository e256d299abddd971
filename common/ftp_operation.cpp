/*
 * Takes an operation text of the channel apart into an FtpOperation, and builds the remote paths
 * its execution needs. ParseFtpOperation refuses line breaks first, then splits off the first word
 * and lets it choose how the rest is read. ResolveFtpFolder, JoinFtpPath and FtpUrlPath turn the
 * current folder and a name into a folder, a path, and the URL path that libcurl is given. The
 * functions share no state.
 */
#include "ftp_operation.h"

#include <QStringList>

namespace tollvex {

namespace {

Error badOperation(const QString& text, const QString& why)
{
    return Error{QStringLiteral("The FTP operation \"%1\" cannot be carried out: %2.").arg(text, why)};
}

// CR or LF in a name would end the FTP command early and smuggle in another one.
bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

} // namespace

Result<FtpOperation> ParseFtpOperation(const QString& text)
{
    // Only trailing blanks go; a leading blank leaves an empty first word, so " dir" is refused as
    // an unknown operation.
    QString body = text;
    while (body.endsWith(QLatin1Char(' ')))
        body.chop(1);
    if (holdsLineBreak(body))
        return badOperation(text.simplified(), QStringLiteral("it holds a line break"));

    const qsizetype space = body.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? body : body.left(space);
    const QString rest = space < 0 ? QString() : body.mid(space + 1);

    FtpOperation op;
    const auto needsNoArgument = [&](FtpOperation::Kind kind) -> Result<FtpOperation> {
        if (!rest.isEmpty())
            return badOperation(text, QStringLiteral("\"%1\" takes nothing after it").arg(word));
        op.kind = kind;
        return op;
    };
    // Two parts split at `split`; both must be there.
    const auto twoParts = [&](qsizetype split, QString& first, QString& second) {
        // Refuses a text with no blank (split -1) and one whose blank starts it; both parts must
        // hold more than blanks. Example: "get a.txt /tmp/x y" splits at its first blank into
        // "a.txt" and "/tmp/x y"; "put /tmp/x y a.txt" splits at its last into "/tmp/x y" and
        // "a.txt".
        if (split <= 0 || split >= rest.size() - 1)
            return false;
        first = rest.left(split);
        second = rest.mid(split + 1);
        return !first.trimmed().isEmpty() && !second.trimmed().isEmpty();
    };

    if (word == QLatin1String("dir"))
        return needsNoArgument(FtpOperation::Kind::List);
    if (word == QLatin1String("close"))
        return needsNoArgument(FtpOperation::Kind::Close);
    if (word == QLatin1String("tidy"))
        return needsNoArgument(FtpOperation::Kind::Tidy);
    if (word == QLatin1String("cd")) {
        if (rest.trimmed().isEmpty())
            return badOperation(text, QStringLiteral("\"cd\" needs a folder"));
        op.kind = FtpOperation::Kind::ChangeFolder;
        op.remote = rest;
        return op;
    }
    if (word == QLatin1String("get")) {
        op.kind = FtpOperation::Kind::Get;
        if (!twoParts(rest.indexOf(QLatin1Char(' ')), op.remote, op.local))
            return badOperation(text, QStringLiteral("\"get\" needs a remote file and a local path"));
        return op;
    }
    if (word == QLatin1String("put")) {
        op.kind = FtpOperation::Kind::Put;
        if (!twoParts(rest.lastIndexOf(QLatin1Char(' ')), op.local, op.remote))
            return badOperation(text, QStringLiteral("\"put\" needs a local path and a remote file"));
        return op;
    }
    if (word == QLatin1String("rename")) {
        op.kind = FtpOperation::Kind::Rename;
        if (!twoParts(rest.indexOf(QLatin1Char(' ')), op.remote, op.newName))
            return badOperation(text, QStringLiteral("\"rename\" needs an old and a new name"));
        return op;
    }
    return badOperation(
        text, QStringLiteral("\"%1\" is not one of cd, get, put, rename, dir, tidy and close").arg(word));
}

QString ResolveFtpFolder(const QString& current, const QString& target)
{
    // The result is absolute when either input is, so a relative target under an absolute current
    // folder stays absolute.
    const bool absolute = target.startsWith(QLatin1Char('/')) || current.startsWith(QLatin1Char('/'));
    const QString path = target.startsWith(QLatin1Char('/')) ? target : current + QLatin1Char('/') + target;
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // A ".." cancels the part before it. In a relative path with nothing left to cancel, it is
        // kept: current "" and target "../x" give "/../x", then "../x".
        if (part == QLatin1String("..") && !parts.isEmpty() && parts.last() != QLatin1String(".."))
            parts.removeLast();
        else if (part == QLatin1String("..") && absolute)
            continue; // above the root is the root, as on any FTP server
        else
            parts << part;
    }
    const QString joined = parts.join(QLatin1Char('/'));
    return absolute ? QLatin1Char('/') + joined : joined;
}

QString JoinFtpPath(const QString& folder, const QString& name)
{
    // A name that starts with "/" already names its own path, and an empty folder is the login
    // folder; in both cases the name is returned as it is.
    if (name.startsWith(QLatin1Char('/')) || folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QByteArray FtpUrlPath(const QString& path, bool asFolder)
{
    QByteArray url;
    QString rest = path;
    if (rest.startsWith(QLatin1Char('/'))) {
        // Example: "/a b/c" as a folder gives "%2Fa%20b/c/". "/" gives only "%2F", since a
        // trailing "/" is added only after at least one part.
        url = "%2F";
        rest = rest.mid(1);
    }
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += parts[i].toLatin1().toPercentEncoding();
    }
    if (asFolder && !parts.isEmpty())
        url += '/';
    return url;
}

} // namespace tollvex
