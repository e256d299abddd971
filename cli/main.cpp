// tollvex: the server workflow of the Tollvex Client from a terminal, a script or a timer.
#include "cli_commands.h"

#include <QCoreApplication>

#include <curl/curl.h>

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication app(argc, argv);
    // The client's names, so both find the same per-user files.
    QCoreApplication::setApplicationName(QStringLiteral("Tollvex_CLient"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brellick Software"));
    return tollvex::RunCli(QCoreApplication::arguments().mid(1));
}
