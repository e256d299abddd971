#pragma once

#include "common/ftp_channel.h"

#include <QObject>
#include <QString>

namespace tollvex {

// The control site's flags of one refresh, fetched on the control channel while the settings
// load uses the other channel: the wait flag, then "no.flg", then, when no wait flag came,
// the open flag. Each "get" leaves its copy in the scratch folder only when the flag is there.
// The fetches stop after a wait flag refused for an untrusted certificate: no state can be read.
class ControlFlagFetch : public QObject {
    Q_OBJECT

public:
    ControlFlagFetch(FtpChannel& control, const QString& serverNumber, const QString& scratchFolder);

    // Issues the first fetch; the others follow as each one ends.
    void start();
    // Processes window events until the last fetch has ended, so no copy arrives later.
    void finish();
    bool running() const { return m_step != Step::Done; }
    // How the wait flag's fetch ended, and whether an untrusted certificate refused it.
    const Status& waitFetch() const { return m_waitFetch; }
    bool refusedCertificate() const { return m_refusedCertificate; }

private:
    enum class Step { Idle, Wait, No, Open, Done };
    void onState(int state);
    void issue(Step step, const QString& remote);

    FtpChannel& m_control;
    QString m_number;
    QString m_scratch;
    Step m_step = Step::Idle;
    Status m_waitFetch;
    bool m_refusedCertificate = false;
};

} // namespace tollvex
