#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace tollvex::bench {

// One operation of a scenario with the exchanges that the protocol cannot do without.
struct FloorStep {
    QString channel;    // "control" or "settings"
    QString operation;  // the operation text, as the client issues it
    QStringList needed; // the exchanges, each with what it waits for
    int roundTrips = 0;
    // Steps of one phase may run at the same time on the two channels; phases follow one
    // another. Phase -1: done while the access code is typed, before the timed span.
    int phase = 0;
};

// The least round trips a scenario needs over the emulated link, with one control
// connection per site kept open: with one command in flight at a time across both sites
// (sequential), and with the two sites' connections busy at the same time (parallel).
//
// The emulated link holds every reply and every data-connection accept one round trip, so:
//  - a new control connection waits for its greeting, then USER and PASS: 3;
//  - "cd" is one STAT of the folder, which proves it exists and lists it on the control
//    connection: 1. The files in it are then named by absolute path, with no CWD, and the
//    "tidy" or "dir" right after the cd use the entries it read: 0;
//  - a transfer ("get", "dir", "put") is EPSV, then the transfer command, whose final
//    reply comes one round trip after the data connection was accepted, which itself takes
//    one round trip from the EPSV reply: 1 + 2 = 3. TYPE I, needed once per session so files
//    arrive byte for byte, travels while the first data connection is accepted and costs
//    nothing; MLSD sends its listing in a fixed form whatever the TYPE, so it needs none;
//  - a "get" of a file that is not there: EPSV, then RETR answered 550 at once: 2;
//  - "rename" is RNFR and RNTO: 2;
//  - "tidy" of a folder with nothing to mend, other than right after its cd, reads the folder
//    through STAT: 1.
class RoundTripFloor {
public:
    // A session that is already logged in, in `folder`, binary.
    void assumeSession(const QString& channel, const QString& folder);
    // `beforeTimed`: made while the access code is typed, so only the sequential floor pays.
    void login(const QString& channel, bool beforeTimed = false);
    // The steps after this wait for every step before it, on both channels.
    void nextPhase() { ++m_phase; }
    void cd(const QString& channel, const QString& folder);
    void get(const QString& channel, const QString& remote, bool present);
    void dir(const QString& channel);
    void tidy(const QString& channel);
    void put(const QString& channel, const QString& remote);
    void rename(const QString& channel, const QString& from, const QString& to);

    // One command in flight at a time across both sites.
    int total() const;
    // Each channel on its own connection at the same time within a phase: per phase the
    // busier channel's round trips.
    int parallelTotal() const;
    const QList<FloorStep>& steps() const { return m_steps; }

private:
    struct Session {
        QString folder;
        bool binary = false;
        bool folderRead = false; // the step before was the cd that listed the folder
    };
    Session& session(const QString& channel);
    int transfer(Session& s, QStringList& needed, const QString& command);

    void append(FloorStep step);

    std::map<QString, Session> m_sessions;
    QList<FloorStep> m_steps;
    int m_phase = 0;
};

// What the scenarios find on the sites, and the floors that follow from it.
struct FloorCase {
    int serverNumber = 12;
    bool waitFlag = true;  // wait + n + ".flg" on the control site
    bool openFlag = false; // open + n + ".flg" on the control site
};

// Start-up: the directory site's login, "cd /privateftp/qzdata/", "get qzdata.txt".
RoundTripFloor StartUpFloor();
// A refresh. With `newLogins` both sites are logged in first; otherwise both sessions are
// where the previous refresh left them (control: login folder; settings: the player folder).
RoundTripFloor RefreshFloor(const FloorCase& c, bool newLogins);
// "Open Server" after a refresh: the save, the rename, the (shortened) wait, the refresh.
RoundTripFloor OpenFloor(const FloorCase& before);

} // namespace tollvex::bench
