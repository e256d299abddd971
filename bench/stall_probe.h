#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tollvex::bench {

// Watches the window thread's event loop while it runs:
//  - a 10 ms timer records how late it fires: the longest time the loop was kept from
//    running, whatever kept it (the program's own work, or other programs and the machine
//    holding the thread back while it waited);
//  - the event dispatcher's wake-ups record the longest stretch of work between two waits
//    for events: the part of a stall that the program's own work makes.
class StallProbe : public QObject {
public:
    static constexpr int IntervalMs = 10;

    struct Result {
        double stallMs = 0; // how late the timer fired, at worst
        double workMs = 0;  // longest stretch from a wake-up to the next wait
    };

    StallProbe();
    void start();
    // Stops and returns the worst seen, including a stall or a stretch still running.
    Result stop();

private:
    void onTick();
    void onAwake();
    void onAboutToBlock();
    double nowMs() const;

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastTickMs = 0;
    double m_awakeMs = 0;
    bool m_running = false;
    Result m_worst;
};

} // namespace tollvex::bench
