// The start-up sequence: everything that happens before the main window is first shown.
#include "main_window.h"

#include "link_label.h"

#include "client/workflow/server_access.h"

#include "common/file_exists.h"
#include "platform/scratch_folder.h"
#include "platform/system_version.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace tollvex {

namespace {

// Raised inside the sequence to stop it where it failed; caught only by startUp().
struct StartUpFailure {
    QString description;
};

void check(const Status& status)
{
    if (!status)
        throw StartUpFailure{status.error().message};
}

} // namespace

bool Form1::startUp()
{
    try {
        startUpSequence();
    } catch (const StartUpFailure& failure) {
        if (!m_ended)
            failStartUp(failure.description);
    }
    return !m_ended;
}

void Form1::startUpSequence()
{
    m_label2->setText(QStringLiteral("Version %1.%2.%3")
                          .arg(TOLLVEX_VERSION_MAJOR)
                          .arg(TOLLVEX_VERSION_MINOR)
                          .arg(TOLLVEX_VERSION_PATCH));

    // The version report is kept in the client's own state folder, never in the folder it was
    // started from. Start-up does not need it: the folder shortcut writes it again when used
    // and says so there when it cannot, so a failure here is left to it.
    const QString versionFile = QDir(m_services.stateFolder).filePath(QStringLiteral("version.txt"));
    if (!FileExists(versionFile))
        (void)WriteSystemVersionFile(versionFile);

    // A folder of this client's own: nothing left by an earlier run can be in it, and the
    // folders of clients that died, with their directory copies, are removed on the way.
    Result<std::unique_ptr<ClientScratch>> scratch = ClientScratch::Create(m_services.config.scratchFolder);
    if (!scratch)
        check(scratch.error());
    m_scratch = std::move(scratch).value();
    m_state.TempDir = m_scratch->path() + QLatin1Char('/');

    const AppConfig& config = m_services.config;
    PrepareChannel(m_inet1, config, &m_trust);
    PrepareChannel(m_inet2, config, &m_trust);
    PointAtDirectorySite(m_inet1, config);

    prepareSettingsPanel();

    m_label3->hide();
    m_command1->hide();

    m_listQZ->addItem(QStringLiteral("Select your Server"));
    m_listQZ->setCurrentIndex(-1);

    check(LoadServerDirectory());
    if (m_ended)
        return;

    m_state.QuitAllowed = true;
    m_timer2.setInterval(1);
    m_timer2.start();
    m_state.RunTicks = 0;
    m_timer1.setInterval(RunLimitTickMs);
    m_timer1.start();
}

void Form1::failStartUp(const QString& description)
{
    QPalette palette = m_labelStatus->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    m_labelStatus->setPalette(palette);
    m_labelStatus->setText(QStringLiteral(" ERROR !!!"));
    m_command1->hide();
    m_command2->setEnabled(true);
    m_command2->show();
    m_services.boxes->show(
        {description, QStringLiteral("Tollvex_CLient"), MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok});
    endClient();
}

} // namespace tollvex
