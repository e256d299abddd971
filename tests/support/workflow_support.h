#pragma once

#include "tests/support/client_harness.h"

#include <QByteArray>
#include <QColor>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <gtest/gtest.h>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tollvex::testing {

// The hosting side's flag watcher (tools/hosting/hosting_emulator.py) run for one test:
// it answers start requests with the open flag and close requests with the wait flag.
class HostingEmulator {
public:
    HostingEmulator(const QStringList& controlFolders, double delaySeconds);
    ~HostingEmulator();
    HostingEmulator(const HostingEmulator&) = delete;
    HostingEmulator& operator=(const HostingEmulator&) = delete;

    // Starts it and waits until it watches; false (with errorText()) when it did not come up.
    bool start();
    QString errorText() const { return m_error; }
    // Every request it has seen, in order: "start 12", "start 12 d", "close 12".
    QStringList requests() const;
    // Waits until it has logged a request: it answers at its own pace, which a loaded machine
    // slows. False when none came.
    bool waitForRequest() const;

private:
    QTemporaryDir m_dir;
    QStringList m_folders;
    double m_delay;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

// The main window's own controls (not the settings panel's, nor a dialog's).
struct MainControls {
    QComboBox* listQZ;
    QLabel* Labelstatus;
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* Label3;
};
MainControls Main(Form1& window);

QColor TextColour(const QLabel* label);

inline const QColor Blue(0, 0, 255);
inline const QColor DarkGreen(0, 128, 0);
inline const QColor Red(255, 0, 0);

// After h.startServer() (and whatever the test sets up then): starts the client, shows the
// window and waits for the restore tick to put the list on its placeholder.
::testing::AssertionResult StartClientAtPlaceholder(ClientHarness& h);
// Starts the FTP server, then the client as StartClientAtPlaceholder does.
::testing::AssertionResult StartAtPlaceholder(ClientHarness& h);

// The texts of the messages shown, for failure output.
std::string Shown(const QList<MessageBoxes::Message>& shown);

// Presses a key on the server list, as the customer moving through it does.
void PressOnList(Form1& window, Qt::Key key);

// Presses a key on the server list where no access-code dialog may open; one that does is
// closed and reported.
::testing::AssertionResult PressWithoutDialog(Form1& window, Qt::Key key);

// Picks the server one below the placeholder by a key and answers its access-code dialog
// with the right code and Enter. True when the dialog opened and the refresh has ended.
::testing::AssertionResult UnlockFirstServer(ClientHarness& h, const QString& code);
// Types `code` into the access-code dialog and presses Enter whenever one opens while `watch`
// lives, and notes in `asked` that one did.
void AnswerAccessCode(QObject* watch, const QString& code, bool& asked);

// Focuses a text field by a click and types `text` over its whole content, as the customer
// does; an empty text empties it.
void TypeOver(QLineEdit* field, const QString& text);

// Clicks the indicator of a radio button or check box, where the customer aims.
void ClickIndicator(QAbstractButton* button);

// Moves the series list by keys until it shows `displayText`.
::testing::AssertionResult ChooseSeriesByKeys(QComboBox* list, const QString& displayText);

// `text` with `from` replaced by `to`, where `from` must occur exactly once.
QByteArray ReplacedOnce(const QByteArray& text, const QByteArray& from, const QByteArray& to);

// The names of the files in a folder, sorted.
QStringList FilesIn(const QString& folder);

} // namespace tollvex::testing
