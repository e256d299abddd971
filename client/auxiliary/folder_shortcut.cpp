/*
 * Decides whether a server's folder may be opened, and opens it. CanOpenFolder calls the injected
 * writer to produce the version report, then reads the report's second line and refuses when
 * IsRefusedSystem matches it. open runs that check first and only then hands the path to the
 * injected opener. Each refusal or failure is shown through MessageBoxes and returns normally, so
 * the caller never has to handle an error.
 */
#include "folder_shortcut.h"

#include "platform/program_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tollvex {

namespace {

const QString AppTitle = QStringLiteral("Tollvex_CLient");

QString withoutLineEnd(QByteArray line)
{
    // readLine keeps the line end. Any run of trailing CR and LF is stripped here.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

} // namespace

bool IsRefusedSystem(const QString& versionLine)
{
    // left returns the whole text when it is shorter than 10. "Windows NT 4.0" is refused;
    // "Windows 2000" gives "Windows 20" and passes.
    const QString start = versionLine.left(10);
    return start == QLatin1String("Windows 95") || start == QLatin1String("Windows NT");
}

Status OpenInFileManager(const QString& folder)
{
    // Only a folder: handed a file, the desktop would open or even run it.
    const QFileInfo info(folder);
    // A path that does not exist also fails isDir and gets the same message.
    if (!info.isDir())
        return Error{
            QStringLiteral("%1 is not a folder on this computer.").arg(QDir::toNativeSeparators(folder))};
    const QString url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return StartProgram(QStringLiteral("xdg-open"), {url}, WindowStyle::NormalWithoutFocus);
}

FolderShortcut::FolderShortcut(QString versionFile, MessageBoxes& boxes, FolderOpener opener,
                               VersionReportWriter writeReport)
    : m_versionFile(std::move(versionFile))
    , m_boxes(boxes)
    , m_opener(std::move(opener))
    , m_writeReport(std::move(writeReport))
{
}

bool FolderShortcut::CanOpenFolder(const QString& serverNumber)
{
    const auto cannot = [&](const QString& why) {
        // The lambda shows the warning and returns false, so each refusal below is a single
        // return.
        m_boxes.show({QStringLiteral("The folder of server QZ%1 cannot be opened: %2").arg(serverNumber, why),
                      AppTitle, MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
        return false;
    };
    // The writer has finished the file when it returns, so the read below never meets a half
    // written report. Should the write fail, a report left by an earlier run still answers.
    const Status written = m_writeReport(m_versionFile);
    const QString shown = QDir::toNativeSeparators(m_versionFile);

    QFile file(m_versionFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // When the writer succeeded, the file's own error explains the failure. When the writer
        // failed, its message is shown instead.
        return cannot(QStringLiteral("the system version file %1 could not be read (%2).")
                          .arg(shown, written ? file.errorString() : written.error().message));
    }
    // The first line is read only to skip it. Reaching the end right after it means there is no
    // second line to test.
    file.readLine();
    if (file.atEnd())
        return cannot(QStringLiteral("the system version file %1 has no second line.").arg(shown));
    if (!IsRefusedSystem(withoutLineEnd(file.readLine())))
        return true;
    m_boxes.show({QStringLiteral("This function is not supported on Windons NT or 95"),
                  QStringLiteral("QZ") + serverNumber + QStringLiteral(" ERROR"), MessageBoxes::Icon::None,
                  MessageBoxes::Buttons::Ok});
    return false;
}

void FolderShortcut::open(const QString& folderPath, const QString& serverNumber)
{
    if (!CanOpenFolder(serverNumber))
        return;
    // A failed start is only reported; open returns either way.
    if (Status opened = m_opener(folderPath); !opened) {
        m_boxes.show(
            {QStringLiteral("The folder %1 of server QZ%2 could not be opened, because the desktop's file "
                            "manager did not start: %3")
                 .arg(QDir::toNativeSeparators(folderPath), serverNumber, opened.error().message),
             AppTitle, MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
    }
}

} // namespace tollvex
