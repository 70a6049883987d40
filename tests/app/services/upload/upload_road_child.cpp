// Stands for the restarted program: restores the session, reloads the queue, runs it to the end,
// announcing each change of the executor on standard output ("event N").
#include "tests/app/services/upload/upload_road_stack.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The same names as the test program, so the local store is found in the same data folder.
    QCoreApplication::setOrganizationName(QStringLiteral("VandrelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("VandrelCaptureTests"));
    const auto arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: upload_road_child <flavour> <configuration file>\n");
        return 2;
    }
    try {
        auto stack = vandrel::test_support::UploadRoadStack::build(arguments[1], arguments[2]);
        if (!stack->auth->isSignedIn()) {
            std::fprintf(stderr, "no restored session\n");
            return 3;
        }
        stack->open();
        stack->executor->start();
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &application, [&] { application.exit(4); });
        deadline.start(200000);
        // Every change of the executor (a step begun, progress, idle) is announced on standard
        // output, so that a test can stop the program at a chosen point of its road.
        int events = 0;
        stack->executor->addListener([&] {
            std::printf("event %d\n", ++events);
            std::fflush(stdout);
            if (stack->executor->status() == vandrel::services::TaskExecutorStatus::idle) {
                QTimer::singleShot(0, &application, [&] { application.exit(0); });
            }
        });
        if (stack->executor->status() == vandrel::services::TaskExecutorStatus::idle) {
            return 5;
        }
        return application.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
