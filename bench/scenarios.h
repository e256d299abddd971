#pragma once

#include "common/ftp_channel.h"
#include "tests/support/client_harness.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tollvex::bench {

// How the client's channels connect: ours keeps one control connection per site; the
// baseline opens a new connection for every operation.
enum class Connections { Reused, OnePerOperation };

// One timed run of a scenario.
struct Sample {
    double ms = 0;
    FtpCounters counters; // both channels together, for this run only
    double stallMs = 0;   // longest event-loop delay during the run
    double workMs = 0;    // longest stretch of work on the window thread between two waits
    QStringList commands; // as the FTP server received them, both channels together
};

// The client against the test FTP server whose replies and data accepts are held `rttMs`.
// Holds server 12 (wait and open flags on its control site) and drives the real window.
class ScenarioRunner {
public:
    // `tlsTry`: the channels ask for TLS first ("tls = try", the programs' default); the
    // test FTP server offers none, so each new connection is refused it and goes on plain.
    ScenarioRunner(int rttMs, Connections connections, bool tlsTry = false);
    ~ScenarioRunner();

    // Starts the FTP server. False with errorText() when it did not come up.
    bool prepare();
    QString errorText() const { return m_error; }

    // A new window from construction to shown: start-up with the directory download.
    bool startUp(Sample& sample);
    // A new window, then the first choice of server 12: the access-code dialog, then the
    // refresh, which logs in on both of the server's sites. Timed from the code's entry.
    bool firstRefresh(Sample& sample);
    // Server 12 chosen again (it is unlocked): the refresh over the open connections.
    bool refresh(Sample& sample);
    // "Open Server" with the wait shortened to 0: save, rename, refresh. The site is then put
    // back to closed and refreshed, untimed.
    bool open(Sample& sample);

private:
    bool newWindow();
    bool unlockTimed(Sample& sample);
    bool expectState(const QString& status, const QString& command);
    bool resetToClosed();
    FtpCounters counters();

    int m_rttMs;
    Connections m_connections;
    bool m_tlsTry;
    std::unique_ptr<testing::ClientHarness> m_harness;
    bool m_unlocked = false;
    QString m_error;
};

// The event loop left alone for `ms`: how late the probe's timer fires with nothing to do,
// which is the machine's own noise.
Sample IdleLoop(int ms);

FtpCounters operator-(const FtpCounters& a, const FtpCounters& b);

} // namespace tollvex::bench
