/*
 * Supports GUI workflow tests of the client. It runs a Python hosting emulator as a child process
 * and reads the request log it writes, finds the main window's controls by object name, and drives
 * the window with QTest key and mouse events the way a customer would. The start and unlock
 * helpers return gtest AssertionResults, so a test can ASSERT_TRUE them and still get the reason
 * for a failure. StartAtPlaceholder starts the FTP server and then hands over to
 * StartClientAtPlaceholder. Access-code dialogs named FormPW are answered through WhenModalOpens
 * callbacks that last as long as a watch QObject, so the watch must exist before the key press
 * that opens the dialog.
 */
#include "tests/support/workflow_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace tollvex::testing {

// Only stores the settings; no process runs until start(). m_dir is a fresh temporary folder that
// holds this emulator's requests.log.
HostingEmulator::HostingEmulator(const QStringList& controlFolders, double delaySeconds)
    : m_folders(controlFolders)
    , m_delay(delaySeconds)
{
}

HostingEmulator::~HostingEmulator()
{
    // There is nothing to stop when start() was never called or the process has already exited.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // Asks the process to end and gives it 5 seconds. Only one that is still running after that is
    // killed, and it is then waited for again.
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool HostingEmulator::start()
{
    // The script path from TOLLVEX_HOSTING_EMULATOR is python3's first argument. Example: folders
    // {a, b} with delay 0.5 give "script --folder a --folder b --delay 0.5 --log
    // <temp>/requests.log".
    QStringList arguments{QStringLiteral(TOLLVEX_HOSTING_EMULATOR)};
    for (const QString& folder : m_folders)
        arguments << QStringLiteral("--folder") << folder;
    arguments << QStringLiteral("--delay") << QString::number(m_delay) << QStringLiteral("--log")
              << m_dir.filePath(QStringLiteral("requests.log"));
    m_process = std::make_unique<QProcess>();
    // The emulator's stderr goes to the test's stderr, so readAll below sees only its stdout.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = m_process->errorString();
        return false;
    }
    QByteArray output;
    // Output is gathered across reads because "ready" may arrive split over two chunks. Each wait
    // allows 10 seconds of silence, so a process that keeps printing other text keeps the loop
    // going. On a timeout, the error carries everything it printed.
    while (!output.contains("ready")) {
        if (!m_process->waitForReadyRead(10000)) {
            m_error =
                QStringLiteral("the hosting emulator did not report ready: ") + QString::fromUtf8(output);
            return false;
        }
        output += m_process->readAll();
    }
    return true;
}

QStringList HostingEmulator::requests() const
{
    // The log is read afresh on every call. A log that does not exist yet gives an empty list, and
    // SkipEmptyParts drops the empty piece after the final newline.
    QFile log(m_dir.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool HostingEmulator::waitForRequest() const
{
    // True once requests() holds at least one line within WaitUntil's limit.
    return WaitUntil([this] { return !requests().isEmpty(); });
}

MainControls Main(Form1& window)
{
    // Only direct children of the central widget are searched, so controls with the same name
    // deeper in panels or dialogs are not picked. A control that is not found leaves a null
    // pointer in that member. The values follow MainControls' field order.
    QWidget* client = window.centralWidget();
    const auto direct = Qt::FindDirectChildrenOnly;
    return {client->findChild<QComboBox*>(QStringLiteral("listQZ"), direct),
            client->findChild<QLabel*>(QStringLiteral("Labelstatus"), direct),
            client->findChild<QPushButton*>(QStringLiteral("Command1"), direct),
            client->findChild<QPushButton*>(QStringLiteral("Command2"), direct),
            client->findChild<QLabel*>(QStringLiteral("Label3"), direct)};
}

QColor TextColour(const QLabel* label)
{
    // Tests compare this with the Blue, DarkGreen and Red constants.
    return label->palette().color(QPalette::WindowText);
}

::testing::AssertionResult StartClientAtPlaceholder(ClientHarness& h)
{
    // A client that ends during start-up is reported with the message boxes it showed.
    if (!h.startClient())
        return ::testing::AssertionFailure()
               << "the client ended during start-up: " << Shown(h.boxes().shown);
    h.window().show();
    // Waits for the window to become active, so that later key clicks reach its focused widget.
    if (!QTest::qWaitForWindowActive(&h.window()))
        return ::testing::AssertionFailure() << "the window was never activated";
    // Index 0 is the placeholder. Main() runs again on every poll, so the lookup is always
    // current.
    if (!WaitUntil([&] { return Main(h.window()).listQZ->currentIndex() == 0; }))
        return ::testing::AssertionFailure() << "the restore tick never selected the placeholder";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartAtPlaceholder(ClientHarness& h)
{
    if (!h.startServer())
        return ::testing::AssertionFailure()
               << "the FTP server did not start: " << h.server().errorText().toStdString();
    return StartClientAtPlaceholder(h);
}

std::string Shown(const QList<MessageBoxes::Message>& shown)
{
    QStringList texts;
    // Example: two messages give "[Updater] A | [Error] B".
    for (const MessageBoxes::Message& message : shown)
        texts << QStringLiteral("[%1] %2").arg(message.title, message.text);
    return texts.join(QStringLiteral(" | ")).toStdString();
}

void PressOnList(Form1& window, Qt::Key key)
{
    QTest::keyClick(Main(window).listQZ, key);
}

::testing::AssertionResult PressWithoutDialog(Form1& window, Qt::Key key)
{
    // The watch lives only for this call, so the callback covers this single press. `asked` is
    // read after the press has returned.
    bool asked = false;
    QObject watch;
    WhenModalOpens(&watch, QStringLiteral("FormPW"), [&](QWidget* dialog) {
        asked = true;
        // The dialog is closed so that the test is not left with it open.
        dialog->close();
    });
    PressOnList(window, key);
    if (asked)
        return ::testing::AssertionFailure() << "an access-code dialog opened";
    return ::testing::AssertionSuccess();
}

void AnswerAccessCode(QObject* watch, const QString& code, bool& asked)
{
    // `code` is captured by value and `asked` by reference, so the caller's bool must outlive
    // `watch`. The keys go to the dialog's Text1 field, and Return submits it.
    WhenModalOpens(watch, QStringLiteral("FormPW"), [code, &asked](QWidget* dialog) {
        asked = true;
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QTest::keyClicks(text, code);
        QTest::keyClick(text, Qt::Key_Return);
    });
}

::testing::AssertionResult UnlockFirstServer(ClientHarness& h, const QString& code)
{
    // The watch is registered before the key press, so a dialog that opens during the press is
    // answered.
    bool asked = false;
    QObject watch;
    AnswerAccessCode(&watch, code, asked);
    // From the placeholder at index 0, Down moves to index 1, the first server.
    PressOnList(h.window(), Qt::Key_Down);
    if (!asked)
        return ::testing::AssertionFailure() << "no access-code dialog opened";
    const MainControls m = Main(h.window());
    // A disabled list or the "Wait...." status both mean the refresh is still running.
    if (!m.listQZ->isEnabled() || m.Labelstatus->text() == QLatin1String("Wait...."))
        return ::testing::AssertionFailure() << "the refresh has not ended";
    // The dialog gave the focus back to nobody in particular; the customer goes on in the window.
    h.window().activateWindow();
    if (!QTest::qWaitForWindowActive(&h.window()))
        return ::testing::AssertionFailure() << "the window was not active again after the dialog";
    return ::testing::AssertionSuccess();
}

void TypeOver(QLineEdit* field, const QString& text)
{
    // The click focuses the field. End followed by Shift+Home selects all of its content, so the
    // typing replaces it.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    // Typing an empty text would leave the selection in place, so Backspace deletes it instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

void ClickIndicator(QAbstractButton* button)
{
    // initFrom copies the button's geometry, state and palette, so the style computes the
    // indicator rectangle for this very button. The click then lands on the indicator's centre,
    // not on the middle of the whole widget.
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle::SubElement indicator =
        qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    QTest::mouseClick(button, Qt::LeftButton, {},
                      button->style()->subElementRect(indicator, &option, button).center());
}

::testing::AssertionResult ChooseSeriesByKeys(QComboBox* list, const QString& displayText)
{
    // Home moves to the first entry. Each entry is checked before Down moves on, so a list of 3
    // checks indices 0, 1 and 2. An empty list fails at once.
    QTest::keyClick(list, Qt::Key_Home);
    for (int step = 0; step < list->count(); ++step) {
        if (list->currentText() == displayText)
            return ::testing::AssertionSuccess();
        QTest::keyClick(list, Qt::Key_Down);
    }
    return ::testing::AssertionFailure() << "the series list has no entry " << displayText.toStdString();
}

QByteArray ReplacedOnce(const QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    // The check is non-fatal. When the count is not 1, the replacement still runs and replaces
    // every occurrence.
    EXPECT_EQ(text.count(from), 1) << from.toStdString();
    // A copy is made because replace() changes its object in place and `text` is const.
    QByteArray result = text;
    return result.replace(from, to);
}

QStringList FilesIn(const QString& folder)
{
    // Hidden files are included, subfolders are left out, and the names are sorted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace tollvex::testing
