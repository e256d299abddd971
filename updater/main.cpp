// The updater: no window of its own, one pass, a message box only when something fails.
#include "common/app_config.h"
#include "common/program_download.h"
#include "platform/message_boxes.h"
#include "update_run.h"

#include <QApplication>

#include <curl/curl.h>

using namespace tollvex;

// Starts the network library, loads the configuration and runs one UpdateRun. It exits with 0 on
// success and 1 on any failure, and each failure shows one box titled "Updater".
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DesktopMessageBoxes boxes;
    // Shows the text in an Ok box and yields 1, so a caller can return its result directly as the
    // exit code.
    const auto fail = [&boxes](const QString& text) {
        boxes.show({text, QStringLiteral("Updater"), MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok});
        return 1;
    };

    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return fail(
            QStringLiteral("The network library could not be started, so the Tollvex Client cannot be "
                           "updated now. Your Tollvex Client was not changed."));
    const Result<AppConfig> config = LoadAppConfig();
    if (!config) {
        const int code =
            fail(config.error().message + QStringLiteral(" Your Tollvex Client was not changed."));
        // Cleanup pairs only with a successful init; the init-failure path above returns without
        // it.
        curl_global_cleanup();
        return code;
    }
    // The real starter is passed in here, while the updater's constructor accepts any
    // ClientStarter.
    UpdateRun run(config.value(), boxes, &StartClientProgram, ProgramFolder(config.value()));
    const Status outcome = run.run();
    curl_global_cleanup();
    return outcome ? 0 : 1;
}
