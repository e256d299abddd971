#include "control_flags.h"

#include "common/file_exists.h"
#include "flag_files.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace tollvex {

ControlFlagFetch::ControlFlagFetch(FtpChannel& control, const QString& serverNumber,
                                   const QString& scratchFolder)
    : m_control(control)
    , m_number(serverNumber)
    , m_scratch(scratchFolder)
{
    connect(&m_control, &FtpChannel::StateChanged, this, &ControlFlagFetch::onState);
}

void ControlFlagFetch::start()
{
    issue(Step::Wait, WaitFlag(m_number));
}

void ControlFlagFetch::issue(Step step, const QString& remote)
{
    m_step = step;
    // A refused start reports Failed at once, through onState, which moves on.
    m_control.Execute(QStringLiteral("get ") + remote + QLatin1Char(' ') + m_scratch + remote);
}

void ControlFlagFetch::onState(int)
{
    switch (m_step) {
    case Step::Wait:
        m_waitFetch = m_control.lastResult();
        m_refusedCertificate = !m_waitFetch && m_control.lastRefusedCertificate();
        if (m_refusedCertificate)
            m_step = Step::Done;
        else
            issue(Step::No, NoFlag());
        break;
    case Step::No:
        if (FileExists(m_scratch + WaitFlag(m_number)))
            m_step = Step::Done;
        else
            issue(Step::Open, OpenFlag(m_number));
        break;
    case Step::Open:
        m_step = Step::Done;
        break;
    case Step::Idle:
    case Step::Done:
        break; // an outcome of an operation this fetch did not issue
    }
}

void ControlFlagFetch::finish()
{
    // Each outcome arrives as an event, so waiting for more events cannot miss the last one.
    while (running() && m_step != Step::Idle)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace tollvex
