#include "client/auxiliary/folder_shortcut.h"
#include "client/auxiliary/system_info.h"
#include "client/core/certificate_dialog.h"
#include "client/core/main_window.h"
#include "common/app_config.h"
#include "platform/end_requests.h"
#include "platform/message_boxes.h"
#include "platform/system_version.h"

#include <QApplication>

#include <curl/curl.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollvex_CLient"));
    QApplication::setOrganizationName(QStringLiteral("Brellick Software"));

    tollvex::DesktopMessageBoxes boxes;
    const tollvex::Result<tollvex::AppConfig> config = tollvex::LoadAppConfig();
    if (!config) {
        boxes.show({config.error().message, QStringLiteral("Tollvex_CLient"),
                    tollvex::MessageBoxes::Icon::Error, tollvex::MessageBoxes::Buttons::Ok});
        return 1;
    }

    tollvex::DesktopCertificateQuestions certificates;
    tollvex::DesktopClipboard clipboard;
    tollvex::UserSettings userSettings(config.value().userSettingsFile);
    tollvex::Registry registry;
    tollvex::RegisterSystemInformationProgram(registry);

    tollvex::ClientServices services;
    services.boxes = &boxes;
    services.certificates = &certificates;
    services.clipboard = &clipboard;
    services.userSettings = &userSettings;
    services.registry = &registry;
    services.config = config.value();
    services.startProgram = [](const QString& program, const QStringList& arguments,
                               tollvex::WindowStyle style, tollvex::Priority priority) {
        return tollvex::StartProgram(program, arguments, style, priority);
    };
    services.openFolder = tollvex::OpenInFileManager;
    // Ending stops the process at once, also in the middle of a transfer or a dialog.
    services.endClient = [] {
        std::fflush(nullptr);
        _exit(0);
    };
    services.stateFolder = tollvex::DefaultStateFolder();
    services.programFolder = config.value().installFolder.isEmpty() ? QApplication::applicationDirPath()
                                                                    : config.value().installFolder;

    tollvex::Form1 window(services);
    boxes.setParent(&window);
    certificates.setParent(&window);
    if (!window.startUp())
        return 1;
    // The system shutting down, the session ending or an interrupt: as a close request, so the
    // position is kept and the scratch folder removed. Only from here on, since during start-up
    // there is no position yet to keep.
    tollvex::WhenAskedToEnd(&window, [&window] { window.close(); });
    window.show();
    return app.exec();
}
