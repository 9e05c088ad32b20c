// The local test service on the loopback defaults, for running the client on one machine.

#include "localservice/local_service.h"

#include <QCoreApplication>
#include <QDateTime>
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
    // Each second of a cycle of 100,000 (about 28 hours) has its own block of 100,000 game
    // ids, so a run never meets the ids of a run started at another second of the cycle.
    service.setGameIdBase((QDateTime::currentSecsSinceEpoch() % 100'000 + 1) * 100'000);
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
