// tollvex_bench: the client's start-up, refresh and "Open Server" against the test FTP server
// behind an emulated wide-area link, timed, counted and set against their round-trip floor
// and against a client that opens a new connection for every operation. See bench/README.md.
#include "round_trip_floor.h"
#include "scenarios.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace tollvex;
using namespace tollvex::bench;

namespace {

// The four timed scenarios; their declaration order is the key order of the result maps, while
// rows print in the order of allScenarios().
enum class Scenario { StartUp, FirstRefresh, Refresh, Open };

// Binds a scenario to the key that --only matches, the title printed in tables and targets, and
// the floor whose round trips the measured times are divided by.
struct ScenarioInfo {
    Scenario id;
    QString key;
    QString title;
    RoundTripFloor floor;
};

QList<ScenarioInfo> allScenarios()
{
    const FloorCase closed; // wait and open flags on the site: the wait flag wins
    // The list order is the order in which scenarios run on one runner and in which their rows
    // print. Only the first refresh's floor counts logins, and those sit in phase -1, so they
    // raise the sequential total but not the parallel one.
    return {
        {Scenario::StartUp, QStringLiteral("startup"), QStringLiteral("start-up"), StartUpFloor()},
        {Scenario::FirstRefresh, QStringLiteral("first-refresh"), QStringLiteral("first refresh"),
         RefreshFloor(closed, true)},
        {Scenario::Refresh, QStringLiteral("refresh"), QStringLiteral("refresh"),
         RefreshFloor(closed, false)},
        {Scenario::Open, QStringLiteral("open"), QStringLiteral("save-and-open"), OpenFloor(closed)},
    };
}

// Median, minimum and maximum of a set of values, in whatever unit they carry: milliseconds for
// times, plain ratios for floor multiples.
struct Stats {
    double median = 0;
    double min = 0;
    double max = 0;
};

// Takes the values by copy so sorting leaves the caller's order alone; the input needs at least
// one value. For an even count, {40, 10, 30, 20} sorts to 10, 20, 30, 40 and gives median (20 +
// 30) / 2 = 25, min 10, max 40. For an odd count, {10, 20, 30} gives values[1] = 20.
Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// The timed samples of one scenario at one RTT with one connection mode; the untimed first run
// never enters it, so it holds the requested number of runs.
struct Series {
    std::vector<Sample> samples;

    Stats times() const
    {
        std::vector<double> ms;
        for (const Sample& s : samples)
            ms.push_back(s.ms);
        return statsOf(ms);
    }
    // The single worst event-loop stall across the runs, not a median, because the stall targets
    // judge the longest freeze of any run.
    double worstStall() const
    {
        double worst = 0;
        for (const Sample& s : samples)
            worst = std::max(worst, s.stallMs);
        return worst;
    }
    // Like worstStall, this takes the longest stretch of the window's own work in any run.
    double worstWork() const
    {
        double worst = 0;
        for (const Sample& s : samples)
            worst = std::max(worst, s.workMs);
        return worst;
    }
    // The counts of the first timed run; countsVary() tells when the runs differ (marked *).
    FtpCounters counters() const { return samples.front().counters; }
    // Compares each run's commands, connections and transfers with the first run's, and the first
    // also meets itself; byte counts are not compared. A true result puts the "*" after the
    // transfer count in the table.
    bool countsVary() const
    {
        for (const Sample& s : samples) {
            const FtpCounters& a = s.counters;
            const FtpCounters& b = samples.front().counters;
            if (a.commandsSent != b.commandsSent || a.connectionsOpened != b.connectionsOpened ||
                a.transfers != b.transfers)
                return true;
        }
        return false;
    }
};

// Each command waits for its reply, each new control connection for its greeting and each
// data connection that carries data for its accept: one round trip apiece.
std::uint64_t roundTripsUsed(const FtpCounters& c)
{
    // For example, a run that sent 18 commands on 1 new control connection with 4 transfers used
    // 18 + 1 + 4 = 23 round trips, which the table sets beside the floor.
    return c.commandsSent + c.connectionsOpened + c.transfers;
}

// Command-line settings with their defaults: RTTs in milliseconds, timed runs for the
// reused-connection client and for the baseline, and an empty scenario list meaning every
// scenario.
struct Options {
    QList<int> rtts{0, 20, 100};
    int runs = 5;
    int baselineRuns = 3;
    bool baseline = true;
    bool each = false;
    bool commands = false;
    bool tlsTry = false;
    QStringList scenarios;
};

// One stream on stdout shared by every writer, created on first use; callers flush after each
// block so progress appears while the long runs go on.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString fixed(double value, int decimals = 0)
{
    return QString::number(value, 'f', decimals);
}

// Prints each floor step as its phase, channel, operation, round trips and the exchanges it needs;
// phase -1 prints as "-" because those logins happen before the timed span.
void printFloors()
{
    for (const ScenarioInfo& s : allScenarios()) {
        out() << "\nFloor of " << s.title << ": " << s.floor.total() << " round trips sequential, "
              << s.floor.parallelTotal() << " parallel\n";
        for (const FloorStep& step : s.floor.steps()) {
            const QString phase =
                step.phase < 0 ? QStringLiteral("  -") : QStringLiteral("  ") + QString::number(step.phase);
            out() << phase << "  " << qSetFieldWidth(9) << Qt::left << step.channel << qSetFieldWidth(0)
                  << " " << qSetFieldWidth(34) << step.operation << qSetFieldWidth(0) << " "
                  << step.roundTrips << "  (" << step.needed.join(QStringLiteral(", ")) << ")\n";
        }
    }
    out().flush();
}

// Runs the scenario runs + 1 times on the same runner; run 0 is printed with --each but never
// stored. The first failure stops the series and copies the runner's error text into `error`.
bool runSeries(ScenarioRunner& runner, Scenario id, int runs, bool each, Series& series, QString& error)
{
    // One run first, not counted: the first of its kind pays for caches and first-use costs.
    for (int i = 0; i <= runs; ++i) {
        Sample sample;
        bool ok = false;
        switch (id) {
        case Scenario::StartUp:
            ok = runner.startUp(sample);
            break;
        case Scenario::FirstRefresh:
            ok = runner.firstRefresh(sample);
            break;
        case Scenario::Refresh:
            ok = runner.refresh(sample);
            break;
        case Scenario::Open:
            ok = runner.open(sample);
            break;
        }
        if (!ok) {
            error = runner.errorText();
            return false;
        }
        if (each) {
            out() << "  run " << i << ": " << fixed(sample.ms, 1) << " ms, stall " << fixed(sample.stallMs, 1)
                  << " ms, work " << fixed(sample.workMs, 1) << " ms, " << sample.counters.commandsSent
                  << " commands\n";
            out().flush();
        }
        // Keeping only i from 1 on leaves `series` with exactly `runs` samples.
        if (i > 0)
            series.samples.push_back(sample);
    }
    return true;
}

// Formats "median [min-max]": median 2312.4, min 2290.1 and max 2400.0 with 0 decimals read "2312
// [2290-2400]".
QString range(const Stats& s, int decimals)
{
    return fixed(s.median, decimals) + QStringLiteral(" [") + fixed(s.min, decimals) + QLatin1Char('-') +
           fixed(s.max, decimals) + QLatin1Char(']');
}

// One line of the final report: what was required, what was measured as text, and whether the
// requirement held; `met` decides the exit code.
struct Target {
    QString text;
    QString measured;
    bool met;
};

// The handler that was active before quietMessages was installed; every message the filter lets
// through goes on to it.
QtMessageHandler defaultMessageHandler = nullptr;

// The headless platform says this for every window shown; it means nothing here.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    // Every other message goes to the previous handler unchanged.
    defaultMessageHandler(type, context, text);
}

// Peak resident set of the whole process so far, from getrusage; ru_maxrss counts kibibytes on
// Linux, so 61440 becomes 60.0 MiB.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kibibytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    // The headless platform is chosen only when the caller has not picked one, and it has to be
    // set before QApplication is built, since the platform is loaded then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test server location comes from the environment if given, otherwise from the value
    // compiled in.
    if (qEnvironmentVariableIsEmpty("TOLLVEX_TEST_FTP_SERVER"))
        qputenv("TOLLVEX_TEST_FTP_SERVER", TOLLVEX_BENCH_FTP_SERVER);
    // libcurl's global state is set up once, before any client connection is made.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Installed before QApplication so that messages from its construction already pass the
    // filter.
    defaultMessageHandler = qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the client's start-up, refresh and \"Open Server\" over an emulated wide-area link."));
    parser.addHelpOption();
    const QCommandLineOption rttOption(QStringLiteral("rtt"),
                                       QStringLiteral("Round-trip times in ms (default 0,20,100)."),
                                       QStringLiteral("list"));
    const QCommandLineOption runsOption(
        QStringLiteral("runs"), QStringLiteral("Timed runs per scenario (default 5)."), QStringLiteral("n"));
    const QCommandLineOption baselineRunsOption(QStringLiteral("baseline-runs"),
                                                QStringLiteral("Timed runs of the baseline (default 3)."),
                                                QStringLiteral("n"));
    const QCommandLineOption noBaselineOption(QStringLiteral("no-baseline"),
                                              QStringLiteral("Skip the baseline."));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Scenarios to run: startup,first-refresh,refresh,open (default all)."),
        QStringLiteral("list"));
    const QCommandLineOption floorOption(
        QStringLiteral("floor"), QStringLiteral("Print each scenario's floor, command by command, and end."));
    const QCommandLineOption commandsOption(
        QStringLiteral("commands"),
        QStringLiteral("Print the commands the server received in the last run of each."));
    const QCommandLineOption eachOption(QStringLiteral("each"),
                                        QStringLiteral("Print every run as it ends."));
    const QCommandLineOption tlsTryOption(
        QStringLiteral("tls-try"),
        QStringLiteral("The channels ask for TLS first (tls = try, the default) of the plain test server."));
    parser.addOptions({rttOption, runsOption, baselineRunsOption, noBaselineOption, onlyOption, floorOption,
                       eachOption, commandsOption, tlsTryOption});
    // process() handles --help and rejects unknown options by ending the program before any run
    // starts.
    parser.process(app);

    // --floor needs no server or window: the floors are computed, printed, and the program ends
    // with 0.
    if (parser.isSet(floorOption)) {
        printFloors();
        return 0;
    }
    Options options;
    // A given --rtt replaces the whole default list. Empty parts are skipped, so "20,,100" gives
    // 20 and 100, while a part that is not a number becomes 0 through toInt.
    if (parser.isSet(rttOption)) {
        options.rtts.clear();
        for (const QString& part : parser.value(rttOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
            options.rtts.append(part.toInt());
    }
    if (parser.isSet(runsOption))
        options.runs = std::max(1, parser.value(runsOption).toInt());
    if (parser.isSet(baselineRunsOption))
        options.baselineRuns = std::max(1, parser.value(baselineRunsOption).toInt());
    options.baseline = !parser.isSet(noBaselineOption);
    options.each = parser.isSet(eachOption);
    options.commands = parser.isSet(commandsOption);
    options.tlsTry = parser.isSet(tlsTryOption);
    // Keys are matched exactly against allScenarios(). An unknown key selects nothing, and the
    // chosen scenarios still run in the fixed order, not the order given.
    if (parser.isSet(onlyOption))
        options.scenarios = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);

    QList<ScenarioInfo> scenarios;
    for (const ScenarioInfo& s : allScenarios()) {
        if (options.scenarios.isEmpty() || options.scenarios.contains(s.key))
            scenarios.append(s);
    }

    out() << "Emulated link: the test FTP server holds every reply and every data-connection accept for the\n"
             "round-trip time. Times: median [min-max] of the timed runs, after one untimed run.\n"
             "RT used = commands + control connections + data transfers (one round trip each).\n"
             "floor RT: sequential (one command in flight across both sites) / parallel (the two\n"
             "sites at once; log-ins made while the access code is typed not counted).\n"
             "x floor = time / (sequential floor round trips x RTT); x par = the same for the\n"
             "parallel floor. vs baseline = baseline time / our time\n"
             "(baseline: a new connection, login and QUIT for every operation).\n";
    if (options.tlsTry)
        out() << "TLS: tls = try; the test server offers none, so every new connection is refused it.\n";
    out().flush();

    // results[rtt][scenario][baseline?]
    std::map<int, std::map<Scenario, std::map<bool, Series>>> results;
    std::map<int, Series> idleByRtt;
    for (int rtt : options.rtts) {
        // The reused-connection client runs first, then the baseline; each mode gets a fresh
        // runner, so no window, sessions or counters pass from one mode to the other.
        for (bool baseline : {false, true}) {
            if (baseline && !options.baseline)
                continue;
            ScenarioRunner runner(rtt, baseline ? Connections::OnePerOperation : Connections::Reused,
                                  options.tlsTry);
            if (!runner.prepare()) {
                out() << "error: " << runner.errorText() << "\n";
                // A failed start or a failed scenario ends everything with 2, kept apart from the
                // 1 that means a target was missed.
                return 2;
            }
            // All chosen scenarios share one runner in turn, so refresh and open can reuse the
            // window that earlier scenarios left unlocked.
            for (const ScenarioInfo& s : scenarios) {
                Series series;
                QString error;
                if (!runSeries(runner, s.id, baseline ? options.baselineRuns : options.runs, options.each,
                               series, error)) {
                    out() << "error: " << s.title << " at " << rtt << " ms" << (baseline ? " (baseline)" : "")
                          << ": " << error << "\n";
                    return 2;
                }
                if (options.commands) {
                    out() << "Commands of the last " << s.title << " at " << rtt << " ms"
                          << (baseline ? " (baseline)" : "") << ":\n  "
                          << series.samples.back().commands.join(QStringLiteral("\n  ")) << "\n";
                    out().flush();
                }
                results[rtt][s.id][baseline] = series;
            }
        }

        // The machine's own noise over as long as a refresh takes, for the stall columns.
        const auto refreshed = results[rtt].find(Scenario::Refresh);
        // The idle loop lasts as long as the median reused refresh at this RTT, never less than
        // 100 ms, or 1000 ms when no refresh ran. A median of 2312.7 ms gives 2312, and one of 40
        // ms gives 100.
        const int idleMs = refreshed != results[rtt].end() && refreshed->second.count(false)
                               ? std::max(100, static_cast<int>(refreshed->second.at(false).times().median))
                               : 1000;
        Series& idle = idleByRtt[rtt];
        // As many idle samples as timed runs, so its worst stall is taken over a comparable number
        // of tries.
        for (int i = 0; i < options.runs; ++i)
            idle.samples.push_back(IdleLoop(idleMs));

        out() << "\nRTT " << rtt << " ms\n";
        out() << qSetFieldWidth(0) << Qt::left;
        // Each cell sets a width only for its own text and resets it to 0, so the literal
        // separators and newlines are never padded.
        const auto cell = [](const QString& text, int width) {
            out() << qSetFieldWidth(width) << text << qSetFieldWidth(0);
        };
        cell(QStringLiteral("scenario"), 16);
        cell(QStringLiteral("connections"), 13);
        cell(QStringLiteral("runs"), 5);
        cell(QStringLiteral("time ms"), 24);
        cell(QStringLiteral("cmds"), 6);
        cell(QStringLiteral("conns"), 6);
        cell(QStringLiteral("xfers"), 6);
        cell(QStringLiteral("RT used"), 8);
        cell(QStringLiteral("floor RT"), 9);
        cell(QStringLiteral("x floor"), 20);
        cell(QStringLiteral("x par"), 20);
        cell(QStringLiteral("vs baseline"), 20);
        cell(QStringLiteral("stall ms"), 9);
        cell(QStringLiteral("work ms"), 8);
        out() << "\n";
        for (const ScenarioInfo& s : scenarios) {
            for (bool baseline : {false, true}) {
                // Baseline rows are absent under --no-baseline.
                if (!results[rtt][s.id].count(baseline))
                    continue;
                const Series& series = results[rtt][s.id][baseline];
                const Stats t = series.times();
                const FtpCounters c = series.counters();
                // The baseline row leaves the scenario name blank so it reads as belonging to the
                // reused row above it.
                cell(baseline ? QString() : s.title, 16);
                cell(baseline ? QStringLiteral("one per op") : QStringLiteral("reused"), 13);
                cell(QString::number(series.samples.size()), 5);
                cell(range(t, 0), 24);
                cell(QString::number(c.commandsSent), 6);
                cell(QString::number(c.connectionsOpened), 6);
                cell(QString::number(c.transfers) + (series.countsVary() ? QStringLiteral("*") : QString()),
                     6);
                cell(QString::number(roundTripsUsed(c)), 8);
                cell(QString::number(s.floor.total()) + QLatin1Char('/') +
                         QString::number(s.floor.parallelTotal()),
                     9);
                // Both columns divide the times by floor round trips times RTT: a median of 2600
                // ms against a 20-round-trip floor at 100 ms gives 2600 / 2000 = 1.30. At RTT 0
                // the divisor would be 0, so "-" is printed instead.
                for (const int floorRt : {s.floor.total(), s.floor.parallelTotal()}) {
                    const double floorMs = static_cast<double>(floorRt) * rtt;
                    cell(rtt > 0 ? range({t.median / floorMs, t.min / floorMs, t.max / floorMs}, 2)
                                 : QStringLiteral("-"),
                         20);
                }
                // The speed-up appears only on the reused row and only when the baseline ran: a
                // baseline median of 6000 ms over ours of 2400 ms prints "2.50x".
                if (!baseline && results[rtt][s.id].count(true)) {
                    const Stats b = results[rtt][s.id][true].times();
                    cell(fixed(b.median / t.median, 2) + QStringLiteral("x"), 20);
                } else {
                    cell(QString(), 20);
                }
                cell(fixed(series.worstStall(), 1), 9);
                cell(fixed(series.worstWork(), 1), 8);
                out() << "\n";
            }
        }
        cell(QStringLiteral("(idle loop)"), 16);
        cell(QString(), 13);
        cell(QString::number(idle.samples.size()), 5);
        cell(fixed(idleMs), 24);
        // One blank cell as wide as the cmds through vs baseline columns together, so the idle
        // loop's stall and work line up under their headers.
        cell(QString(), 6 + 6 + 6 + 8 + 9 + 20 + 20 + 20);
        cell(fixed(idle.worstStall(), 1), 9);
        cell(fixed(idle.worstWork(), 1), 8);
        out() << "\n";
        out().flush();
    }

    // Read after every RTT and both modes have run, so it is the peak over the whole benchmark.
    const double rss = peakRssMiB();
    out() << "\nPeak resident memory of this process: " << fixed(rss, 1) << " MiB\n";

    // The targets, where the runs needed for them were made. "Refresh" is choosing an unlocked
    // server again; the first refresh (new logins) and "Open Server" are shown above only.
    QList<Target> targets;
    // Looks a series up with find() and at(), so asking never creates empty entries. A null result
    // means that run was not made, and the target is then left out rather than counted as missed.
    const auto seriesOf = [&](int rtt, Scenario id, bool baseline) -> const Series* {
        const auto r = results.find(rtt);
        if (r == results.end() || !r->second.count(id) || !r->second.at(id).count(baseline))
            return nullptr;
        return &r->second.at(id).at(baseline);
    };
    for (const ScenarioInfo& s : scenarios) {
        // Only start-up and refresh are judged against their own floor here; the first refresh and
        // open are judged by the fixed goals below.
        if (s.id != Scenario::Refresh && s.id != Scenario::StartUp)
            continue;
        const Series* ours = seriesOf(100, s.id, false);
        if (!ours)
            continue;
        // At 100 ms a floor of 20 round trips is 2000 ms, so a median of 2500 ms gives 1.25,
        // within the 1.3 limit.
        const double floorMs = s.floor.total() * 100.0;
        const Stats t = ours->times();
        targets.append({s.title + QStringLiteral(" at 100 ms within 1.3x its floor"),
                        range({t.median / floorMs, t.min / floorMs, t.max / floorMs}, 2),
                        t.median / floorMs <= 1.3});
        if (const Series* base = seriesOf(100, s.id, true)) {
            // The baseline comparison is a target only for the plain refresh; start-up's speed-up
            // is printed but not judged.
            if (s.id == Scenario::Refresh) {
                const double speedUp = base->times().median / t.median;
                targets.append({s.title + QStringLiteral(" at 100 ms at least 2.5x faster than the baseline"),
                                fixed(speedUp, 2) + QStringLiteral("x"), speedUp >= 2.5});
            }
        }
    }
    // The goals of the parallel refresh, as fixed times at 100 ms: shares of the sequential floors
    // they were set against, before a tidy came before the files of each folder (a refresh 23
    // round trips, the first refresh 29 and 1.16x that before the overlap, save-and-open 39).
    // The floors above count the tidies; these limits stay where the goals put them.
    struct Goal {
        Scenario id;
        QString text;
        double limitMs;
    };
    // The limits work out to 0.75 x 23 x 100 = 1725 ms, 0.6 x 1.16 x 29 x 100 = 2018.4 ms and 0.9
    // x 39 x 100 = 3510 ms; only the median is compared with them.
    const QList<Goal> goals{
        {Scenario::Refresh, QStringLiteral("refresh at 100 ms within 0.75x 23 round trips"),
         0.75 * 23 * 100.0},
        {Scenario::FirstRefresh,
         QStringLiteral("first refresh at 100 ms within 0.6x its time before (1.16x 29 round trips)"),
         0.6 * 1.16 * 29 * 100.0},
        {Scenario::Open, QStringLiteral("save-and-open at 100 ms within 0.9x 39 round trips"),
         0.9 * 39 * 100.0},
    };
    for (const Goal& goal : goals) {
        const Series* ours = seriesOf(100, goal.id, false);
        if (!ours)
            continue;
        const Stats t = ours->times();
        targets.append({goal.text,
                        range({t.median, t.min, t.max}, 0) +
                            QStringLiteral(" ms (limit %1 ms)").arg(fixed(goal.limitMs, 0)),
                        t.median <= goal.limitMs});
    }
    // The stall and work limits are 30 ms at RTT 0 and 50 ms at 100 ms; an RTT that was not in
    // --rtt adds no target.
    for (const auto& [rtt, limit] : {std::pair{0, 30.0}, std::pair{100, 50.0}}) {
        const Series* ours = seriesOf(rtt, Scenario::Refresh, false);
        if (!ours)
            continue;
        // The idle loop's worst stall is printed beside the measurement for comparison only; it
        // does not change whether the target is met.
        const QString noise = idleByRtt.count(rtt) ? QStringLiteral(" (the idle loop on this machine: %1 ms)")
                                                         .arg(fixed(idleByRtt.at(rtt).worstStall(), 1))
                                                   : QString();
        targets.append(
            {QStringLiteral("refresh at %1 ms: no event-loop stall above %2 ms").arg(rtt).arg(limit),
             QStringLiteral("worst ") + fixed(ours->worstStall(), 1) + QStringLiteral(" ms") + noise,
             ours->worstStall() <= limit});
        targets.append({QStringLiteral("refresh at %1 ms: no stretch of the window's own work above %2 ms")
                            .arg(rtt)
                            .arg(limit),
                        QStringLiteral("worst ") + fixed(ours->worstWork(), 1) + QStringLiteral(" ms"),
                        ours->worstWork() <= limit});
    }
    // The memory target is always added, since it needs no particular run.
    targets.append({QStringLiteral("peak resident memory below 80 MiB"),
                    fixed(rss, 1) + QStringLiteral(" MiB"), rss < 80.0});

    bool allMet = true;
    out() << "\nTargets\n";
    for (const Target& t : targets) {
        out() << "  " << (t.met ? "met     " : "MISSED  ") << t.text << ": " << t.measured << "\n";
        allMet = allMet && t.met;
    }
    out().flush();
    // The program returns 0 when every target was met and 1 when any was missed; the list is never
    // empty, because the memory target is always present.
    return allMet ? 0 : 1;
}
