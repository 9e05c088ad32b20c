// The local test service on the loopback defaults, for running the client on one machine.

#include "localservice/local_service.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LocalService service;
    QTextStream err(stderr);
    if (!service.listen(QHostAddress::LocalHost, LocalService::kGeneralPort, LocalService::kMailPort,
                        LocalService::kGamePort, LocalService::kLobbyPort, LocalService::kStudyPort)) {
        err << "korvane-localservice: cannot listen on 127.0.0.1 ports " << LocalService::kGeneralPort << ", "
            << LocalService::kMailPort << ", " << LocalService::kGamePort << ", " << LocalService::kLobbyPort
            << " and " << LocalService::kStudyPort << " (in use?)\n";
        return 1;
    }
    // A newcomer finds the official room lived in.
    service.lobby().residents().populateDemo();
    // A teacher stands in the lesson room with slots this month.
    service.lessons().book().populateDemo();
    // A member who seeks alone meets a practice opponent.
    service.offerScriptedOpponent(true);
    err << "korvane-localservice: general API " << service.generalBase() << ", correspondence API "
        << service.mailBase() << ", game " << service.gameUrl() << ", lobby " << service.lobbyUrl() << ", study "
        << service.studyUrl() << "\n";
    err.flush();
    return app.exec();
}
