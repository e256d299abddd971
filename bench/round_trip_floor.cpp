#include "round_trip_floor.h"

#include <algorithm>
#include <numeric>

namespace tollvex::bench {

namespace {

// "/series/" and "/series" are the same folder.
QString normalFolder(const QString& folder)
{
    // Trailing slashes are removed but a lone "/" is kept: "/series//" becomes "/series", and "/"
    // stays "/".
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

QString playerFolder(int n)
{
    // n = 12 gives "/players/__brellick12".
    return QStringLiteral("/players/__brellick%1").arg(n);
}

} // namespace

RoundTripFloor::Session& RoundTripFloor::session(const QString& channel)
{
    // operator[] gives a channel seen for the first time a default session: no folder, not binary,
    // nothing read.
    return m_sessions[channel];
}

void RoundTripFloor::assumeSession(const QString& channel, const QString& folder)
{
    // Assumed sessions count as binary, so their first transfer adds no TYPE I.
    m_sessions[channel] = Session{normalFolder(folder), true};
}

void RoundTripFloor::append(FloorStep step)
{
    // What a cd read serves only the step right after it.
    session(step.channel).folderRead = false;
    // Phase 0 stands for the current phase, so steps land in whichever phase nextPhase() has
    // reached; login's -1 is kept as given.
    if (step.phase == 0)
        step.phase = m_phase;
    m_steps.append(step);
}

void RoundTripFloor::login(const QString& channel, bool beforeTimed)
{
    // A new login is a new connection, so binary mode and any folder listing are forgotten.
    m_sessions[channel] = Session{};
    append({channel,
            beforeTimed ? QStringLiteral("(log in, while the code is typed)") : QStringLiteral("(log in)"),
            {QStringLiteral("greeting 1"), QStringLiteral("USER 1"), QStringLiteral("PASS 1")},
            3,
            beforeTimed ? -1 : 0});
}

void RoundTripFloor::cd(const QString& channel, const QString& folder)
{
    session(channel).folder = normalFolder(folder);
    append({channel, QStringLiteral("cd ") + folder, {QStringLiteral("STAT <folder> 1")}, 1, 0});
    // Set after append(), which clears it; in the other order the flag would be lost at once and
    // the next tidy or dir would pay.
    session(channel).folderRead = true;
}

int RoundTripFloor::transfer(Session& s, QStringList& needed, const QString& command)
{
    needed << QStringLiteral("EPSV 1");
    if (!s.binary && command != QLatin1String("MLSD")) {
        needed << QStringLiteral("TYPE I during the data accept 0");
        s.binary = true;
    }
    needed << command + QStringLiteral(" + data connection 2");
    return 3;
}

void RoundTripFloor::get(const QString& channel, const QString& remote, bool present)
{
    Session& s = session(channel);
    FloorStep step{channel, QStringLiteral("get ") + remote, {}, 0, 0};
    if (present) {
        step.roundTrips = transfer(s, step.needed, QStringLiteral("RETR"));
    } else {
        // A missing file costs EPSV and the 550 answer, 2, and leaves the session's TYPE
        // unchanged.
        step.needed << QStringLiteral("EPSV 1") << QStringLiteral("RETR, answered 550 1");
        step.roundTrips = 2;
    }
    append(step);
}

void RoundTripFloor::dir(const QString& channel)
{
    FloorStep step{channel, QStringLiteral("dir"), {}, 0, 0};
    // Free only right after a cd on the same channel; a step on the other channel does not clear
    // this channel's flag.
    if (session(channel).folderRead)
        step.needed << QStringLiteral("the entries the cd read 0");
    else
        step.roundTrips = transfer(session(channel), step.needed, QStringLiteral("MLSD"));
    append(step);
}

void RoundTripFloor::tidy(const QString& channel)
{
    if (session(channel).folderRead)
        append({channel, QStringLiteral("tidy"), {QStringLiteral("the entries the cd read 0")}, 0, 0});
    else
        append({channel, QStringLiteral("tidy"), {QStringLiteral("STAT <folder> 1")}, 1, 0});
}

void RoundTripFloor::put(const QString& channel, const QString& remote)
{
    FloorStep step{channel, QStringLiteral("put ") + remote, {}, 0, 0};
    step.roundTrips = transfer(session(channel), step.needed, QStringLiteral("STOR"));
    append(step);
}

void RoundTripFloor::rename(const QString& channel, const QString& from, const QString& to)
{
    append({channel,
            QStringLiteral("rename %1 %2").arg(from, to),
            {QStringLiteral("RNFR 1"), QStringLiteral("RNTO 1")},
            2,
            0});
}

int RoundTripFloor::total() const
{
    // Every step counts, phase -1 logins included.
    return std::accumulate(m_steps.begin(), m_steps.end(), 0,
                           [](int sum, const FloorStep& step) { return sum + step.roundTrips; });
}

int RoundTripFloor::parallelTotal() const
{
    // phase -> channel -> round trips
    std::map<int, std::map<QString, int>> load;
    for (const FloorStep& step : m_steps) {
        // Phase -1 steps are left out entirely.
        if (step.phase >= 0)
            load[step.phase][step.channel] += step.roundTrips;
    }
    int sum = 0;
    // For example, the closed refresh without new logins has control 3 + 2 = 5 and settings 1 + 3
    // + 1 + 1 + 9 = 15, all in one phase, so it gives 15 here against 20 in total().
    for (const auto& [phase, channels] : load) {
        int busiest = 0;
        for (const auto& [channel, roundTrips] : channels)
            busiest = std::max(busiest, roundTrips);
        sum += busiest;
    }
    return sum;
}

RoundTripFloor StartUpFloor()
{
    // 3 + 1 + 3 = 7 round trips, all on control.
    RoundTripFloor f;
    f.login(QStringLiteral("control"));
    f.cd(QStringLiteral("control"), QStringLiteral("/privateftp/qzdata/"));
    f.get(QStringLiteral("control"), QStringLiteral("qzdata.txt"), true);
    return f;
}

namespace {

void refreshSteps(RoundTripFloor& f, const FloorCase& c)
{
    const QString control = QStringLiteral("control");
    const QString settings = QStringLiteral("settings");
    const QString n = QString::number(c.serverNumber);
    f.get(control, QStringLiteral("wait%1.flg").arg(n), c.waitFlag);
    f.cd(settings, QStringLiteral("/"));
    f.tidy(settings);
    f.get(settings, QStringLiteral("core.ini"), true);
    f.cd(settings, QStringLiteral("/series/"));
    f.dir(settings);
    f.cd(settings, playerFolder(c.serverNumber));
    f.tidy(settings);
    f.get(settings, QStringLiteral("player.ini"), true);
    f.get(settings, QStringLiteral("invite.txt"), true);
    f.get(settings, QStringLiteral("muzzle.txt"), true);
    f.get(control, QStringLiteral("no.flg"), false);
    // The open flag is only asked about when the wait flag is absent, since a present wait flag
    // already decides.
    if (!c.waitFlag)
        f.get(control, QStringLiteral("open%1.flg").arg(n), c.openFlag);
}

} // namespace

RoundTripFloor RefreshFloor(const FloorCase& c, bool newLogins)
{
    RoundTripFloor f;
    // With new logins, both connections are made in phase -1; otherwise both are taken as logged
    // in and binary, where the previous refresh left them.
    if (newLogins) {
        f.login(QStringLiteral("control"), true);
        f.login(QStringLiteral("settings"), true);
    } else {
        f.assumeSession(QStringLiteral("control"), QString());
        f.assumeSession(QStringLiteral("settings"), playerFolder(c.serverNumber));
    }
    refreshSteps(f, c);
    return f;
}

RoundTripFloor OpenFloor(const FloorCase& before)
{
    RoundTripFloor f;
    const QString control = QStringLiteral("control");
    const QString settings = QStringLiteral("settings");
    const QString n = QString::number(before.serverNumber);
    f.assumeSession(control, QString());
    f.assumeSession(settings, playerFolder(before.serverNumber));
    // Traced: settings costs 1 + 9 + 1 + 3 = 14 in phase 0, the rename costs 2 in phase 1, then
    // the refresh after has control 2 + 2 + 3 = 7 and settings 15 in phase 2. That makes 38
    // sequential and 14 + 2 + 15 = 31 parallel.
    f.cd(settings, playerFolder(before.serverNumber));
    f.tidy(settings);
    f.put(settings, QStringLiteral("player.ini"));
    f.put(settings, QStringLiteral("invite.txt"));
    f.put(settings, QStringLiteral("muzzle.txt"));
    f.cd(settings, QStringLiteral("/"));
    f.tidy(settings);
    f.put(settings, QStringLiteral("core.ini"));
    f.nextPhase(); // the start request only once every file is on the game host
    f.rename(control, QStringLiteral("wait%1.flg").arg(n), QStringLiteral("start%1.flg").arg(n));
    // The refresh after opening finds the wait flag gone through the rename and the open flag
    // present.
    FloorCase after = before;
    after.waitFlag = false;
    after.openFlag = true;
    f.nextPhase();
    refreshSteps(f, after);
    return f;
}

} // namespace tollvex::bench
