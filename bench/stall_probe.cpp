/*
 * While started, measures how late a precise 10 ms timer fires and the longest stretch from a
 * dispatcher wake-up to its next block, keeping the worst of each in m_worst; start() resets both,
 * and stop() adds whatever stall or stretch is still open.
 */
#include "stall_probe.h"

#include <QAbstractEventDispatcher>

#include <algorithm>

namespace tollvex::bench {

StallProbe::StallProbe()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &StallProbe::onTick);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &StallProbe::onAwake);
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StallProbe::onAboutToBlock);
}

double StallProbe::nowMs() const
{
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
}

void StallProbe::start()
{
    m_worst = {};
    m_clock.start();
    m_lastTickMs = 0;
    // Zero, not -1, so the stretch from start() to the first block counts as work.
    m_awakeMs = 0; // the caller's own work runs until its first wait
    m_running = true;
    m_timer.start();
}

StallProbe::Result StallProbe::stop()
{
    m_timer.stop();
    onTick();
    onAboutToBlock();
    m_running = false;
    return m_worst;
}

void StallProbe::onTick()
{
    const double now = nowMs();
    // Lateness is the gap beyond one interval: a tick at 35 ms after one at 10 ms records 15 ms.
    m_worst.stallMs = std::max(m_worst.stallMs, now - m_lastTickMs - IntervalMs);
    m_lastTickMs = now;
}

void StallProbe::onAwake()
{
    // Only the first wake-up after a block starts a stretch, because a negative mark means the
    // loop was waiting; later wake-ups keep the earlier start.
    if (m_running && m_awakeMs < 0)
        m_awakeMs = nowMs();
}

void StallProbe::onAboutToBlock()
{
    if (!m_running || m_awakeMs < 0)
        return;
    m_worst.workMs = std::max(m_worst.workMs, nowMs() - m_awakeMs);
    m_awakeMs = -1; // waiting
}

} // namespace tollvex::bench
