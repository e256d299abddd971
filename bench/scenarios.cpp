/*
 * Times the client's scenarios through a test harness against the local FTP server, whose replies
 * are held back by the round-trip time. Each timed span follows one pattern: snapshot the summed
 * counters of the two Inet channels, clear the server's command log, and start a StallProbe and a
 * clock; then drive the window and record the time, stall, work, counter differences and commands
 * seen. ScenarioRunner::prepare() must run before any scenario, refresh() and open() unlock a
 * window through firstRefresh() when none is unlocked, and open() puts the control site back to
 * closed. Failures return false with m_error set.
 */
#include "scenarios.h"

#include "stall_probe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace tollvex::bench {

namespace {

// The hosted server's number; it matches FloorCase's default and the flag names used below.
constexpr int ServerNumber = 12;
// The list position of that server; refreshes step to 0 first and back so the slot is chosen
// again.
constexpr int ServerSlot = 1;
// The typing time passes before the clock starts, so it never enters a sample.
constexpr int TypingMs = 2000; // how long the access code takes to type, untimed

double elapsedMs(const QElapsedTimer& clock)
{
    // 2312456789 ns reads as 2312.456789 ms.
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Processes events until `done` holds, at most `ms`; no sleeping, so nothing is delayed.
bool spinUntil(const std::function<bool()>& done, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each pass handles pending events for at most 5 ms; `done` is tested before the deadline,
        // so a condition that is already true succeeds even when time is up.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void record(Sample& sample, const StallProbe::Result& stall)
{
    sample.stallMs = stall.stallMs;
    sample.workMs = stall.workMs;
}

} // namespace

// Runs a nested event loop with nothing to do for `ms`, so the probe sees only the machine's own
// scheduling noise; counters and commands stay empty.
Sample IdleLoop(int ms)
{
    Sample sample;
    StallProbe probe;
    QElapsedTimer clock;
    probe.start();
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    sample.ms = elapsedMs(clock);
    record(sample, probe.stop());
    return sample;
}

FtpCounters operator-(const FtpCounters& a, const FtpCounters& b)
{
    // Subtracts field by field, turning two snapshots into the traffic of the span between them.
    return {a.commandsSent - b.commandsSent, a.connectionsOpened - b.connectionsOpened,
            a.transfers - b.transfers, a.bytesReceived - b.bytesReceived, a.bytesSent - b.bytesSent};
}

ScenarioRunner::ScenarioRunner(int rttMs, Connections connections, bool tlsTry)
    : m_rttMs(rttMs)
    , m_connections(connections)
    , m_tlsTry(tlsTry)
    , m_harness(std::make_unique<testing::ClientHarness>())
{
}

ScenarioRunner::~ScenarioRunner() = default;

// The order matters: the server entry and flag file exist and the delays and hooks are set before
// the server starts, and the hooks are in place before any client is started.
bool ScenarioRunner::prepare()
{
    testing::HostedServer server;
    server.number = ServerNumber;
    server.accessCode = QStringLiteral("Qz-12code");
    m_harness->addServer(server);
    // The hosting side's answer to a start request is there from the beginning, since the
    // wait that would give it time is shortened to nothing; the wait flag wins until the
    // client renames it.
    testing::ClientHarness::writeFile(m_harness->controlSite(ServerNumber) + QStringLiteral("/open12.flg"),
                                      {});
    // One RTT on every reply and every data accept, which is the link the floors assume.
    m_harness->server().setReplyDelayMs(m_rttMs);
    m_harness->setCommandWaitSeconds(0);
    if (m_tlsTry)
        m_harness->adjustServices = [](ClientServices& services) { services.config.tls = TlsMode::Try; };
    const bool reuse = m_connections == Connections::Reused;
    // The baseline runner turns reuse off on both channels, so each operation opens its own
    // connection.
    m_harness->beforeStartUp = [reuse](Form1& window) {
        window.Inet1().setReuseConnections(reuse);
        window.Inet2().setReuseConnections(reuse);
    };
    if (!m_harness->startServer()) {
        m_error = QStringLiteral("the test FTP server did not start: ") + m_harness->server().errorText();
        return false;
    }
    return true;
}

FtpCounters ScenarioRunner::counters()
{
    const FtpCounters a = m_harness->window().Inet1().counters();
    const FtpCounters b = m_harness->window().Inet2().counters();
    // The two channels are summed, as the floor counts both sites together.
    return {a.commandsSent + b.commandsSent, a.connectionsOpened + b.connectionsOpened,
            a.transfers + b.transfers, a.bytesReceived + b.bytesReceived, a.bytesSent + b.bytesSent};
}

bool ScenarioRunner::startUp(Sample& sample)
{
    // Each start-up closes the previous client first, so every run starts cold with a locked
    // client.
    m_harness->closeClient();
    m_unlocked = false;
    StallProbe probe;
    QElapsedTimer clock;
    m_harness->server().clearCommandLog();
    probe.start();
    clock.start();
    if (!m_harness->startClient()) {
        // The probe is stopped on every early return so it is not left running.
        probe.stop();
        m_error = QStringLiteral("the client ended during start-up");
        return false;
    }
    Form1& window = m_harness->window();
    window.show();
    if (!spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); })) {
        probe.stop();
        m_error = QStringLiteral("the window was never shown");
        return false;
    }
    sample.ms = elapsedMs(clock);
    record(sample, probe.stop());
    sample.counters = counters();
    sample.commands = m_harness->server().commandLog();
    // Any message box during start-up fails the run with its text.
    if (!m_harness->boxes().shown.isEmpty()) {
        m_error = QStringLiteral("start-up showed: ") + m_harness->boxes().shown.last().text;
        return false;
    }
    return true;
}

bool ScenarioRunner::newWindow()
{
    Sample ignored;
    if (!startUp(ignored))
        return false;
    // The restore tick puts the list on its placeholder; let it pass before anything else.
    return spinUntil([&] { return !m_harness->window().Timer2().isActive(); });
}

bool ScenarioRunner::unlockTimed(Sample& sample)
{
    Form1& window = m_harness->window();
    // Only boxes added during this unlock count, so earlier ones cannot fail it.
    const qsizetype shownBefore = m_harness->boxes().shown.size();
    FtpCounters before;
    StallProbe probe;
    QElapsedTimer clock;
    bool asked = false;
    QObject watch;
    // The handler runs when setListPosition below opens the dialog. The clock and probe start just
    // before Return, so the two seconds of typing and the logins made meanwhile stay outside the
    // sample, as phase -1 does in the floor.
    testing::WhenModalOpens(&watch, QStringLiteral("FormPW"), [&](QWidget* dialog) {
        asked = true;
        auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QTest::keyClicks(text, QStringLiteral("Qz-12code"));
        // The customer takes a while to type the code; the client logs in meanwhile.
        spinUntil([] { return false; }, TypingMs);
        before = counters();
        m_harness->server().clearCommandLog();
        probe.start();
        clock.start();
        QTest::keyClick(text, Qt::Key_Return);
    });
    // The timed span ends when this call returns.
    window.setListPosition(ServerSlot);
    if (!asked) {
        m_error = QStringLiteral("no access-code dialog opened");
        return false;
    }
    sample.ms = elapsedMs(clock);
    record(sample, probe.stop());
    sample.counters = counters() - before;
    sample.commands = m_harness->server().commandLog();
    if (m_harness->boxes().shown.size() != shownBefore) {
        m_error = QStringLiteral("the refresh showed: ") + m_harness->boxes().shown.last().text;
        return false;
    }
    // Set before the state check, so later scenarios can reuse this window.
    m_unlocked = true;
    return expectState(QStringLiteral("Close"), QStringLiteral("Open Server"));
}

bool ScenarioRunner::firstRefresh(Sample& sample)
{
    return newWindow() && unlockTimed(sample);
}

bool ScenarioRunner::refresh(Sample& sample)
{
    // Without an unlocked window, an untimed first refresh makes one.
    if (!m_unlocked) {
        Sample ignored;
        if (!firstRefresh(ignored))
            return false;
    }
    Form1& window = m_harness->window();
    // Stepping to 0 first makes the next selection a fresh choice of the slot.
    window.setListPosition(0);
    const qsizetype shownBefore = m_harness->boxes().shown.size();
    const FtpCounters before = counters();
    StallProbe probe;
    QElapsedTimer clock;
    m_harness->server().clearCommandLog();
    probe.start();
    clock.start();
    window.setListPosition(ServerSlot);
    sample.ms = elapsedMs(clock);
    record(sample, probe.stop());
    sample.counters = counters() - before;
    sample.commands = m_harness->server().commandLog();
    if (m_harness->boxes().shown.size() != shownBefore) {
        m_error = QStringLiteral("the refresh showed: ") + m_harness->boxes().shown.last().text;
        return false;
    }
    return expectState(QStringLiteral("Close"), QStringLiteral("Open Server"));
}

bool ScenarioRunner::open(Sample& sample)
{
    if (!m_unlocked) {
        Sample ignored;
        if (!firstRefresh(ignored))
            return false;
    }
    Form1& window = m_harness->window();
    auto* command1 = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    // Checked before timing, so a window that does not offer "Open Server" fails without a sample.
    if (!command1 || !command1->isEnabled() || command1->text() != QLatin1String("Open Server")) {
        m_error = QStringLiteral("\"Open Server\" cannot be pressed");
        return false;
    }
    const qsizetype shownBefore = m_harness->boxes().shown.size();
    const FtpCounters before = counters();
    StallProbe probe;
    QElapsedTimer clock;
    m_harness->server().clearCommandLog();
    probe.start();
    clock.start();
    command1->click();
    sample.ms = elapsedMs(clock);
    record(sample, probe.stop());
    sample.counters = counters() - before;
    sample.commands = m_harness->server().commandLog();
    if (m_harness->boxes().shown.size() != shownBefore) {
        m_error = QStringLiteral("opening showed: ") + m_harness->boxes().shown.last().text;
        return false;
    }
    if (!expectState(QStringLiteral("Open"), QStringLiteral("Close Server")))
        return false;
    // This step is untimed: the site is put back so the next run finds the same closed state.
    return resetToClosed();
}

// The start request shows up as start12*.flg files on the control site. These are removed and
// wait12.flg is written again, so the wait flag wins once more over the open12.flg left by
// prepare(), and the slot is chosen again to show that state. Its traffic falls outside any span,
// since each run takes its own counter snapshot.
bool ScenarioRunner::resetToClosed()
{
    const QString control = m_harness->controlSite(ServerNumber);
    const QStringList requests =
        QDir(control).entryList({QStringLiteral("start%1*.flg").arg(ServerNumber)}, QDir::Files);
    if (requests.isEmpty()) {
        m_error = QStringLiteral("the start request never reached the control site");
        return false;
    }
    for (const QString& name : requests)
        QFile::remove(control + QLatin1Char('/') + name);
    testing::ClientHarness::writeFile(control + QStringLiteral("/wait%1.flg").arg(ServerNumber), {});
    Form1& window = m_harness->window();
    window.setListPosition(0);
    window.setListPosition(ServerSlot);
    return expectState(QStringLiteral("Close"), QStringLiteral("Open Server"));
}

bool ScenarioRunner::expectState(const QString& status, const QString& command)
{
    Form1& window = m_harness->window();
    // Both checks find the status label and the command button's caption by object name.
    const QString shown = window.findChild<QLabel*>(QStringLiteral("Labelstatus"))->text();
    const QString caption = window.findChild<QPushButton*>(QStringLiteral("Command1"))->text();
    if (shown == status && caption == command)
        return true;
    m_error = QStringLiteral("the window shows \"%1\" and \"%2\" where \"%3\" and \"%4\" were expected")
                  .arg(shown, caption, status, command);
    return false;
}

} // namespace tollvex::bench
