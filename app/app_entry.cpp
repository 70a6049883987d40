// The one exported entry point of the application library: the host loads data/libapp.so and calls
// it with the program's arguments (program path removed, UTF-8) once its window and engine view exist.

#include "app/app_main.h"

#include <QCoreApplication>
#include <QtDebug>

#include <exception>

namespace {

QCoro::Task<> startApplication(QStringList arguments)
{
    try {
        co_await vandrel::app::runMain(std::move(arguments), vandrel::app::MainEnvironment::forProgram());
    } catch (const std::exception& error) {
        // Start-up has no recovery of its own: say why and end the program.
        qCritical("Vandrel Capture cannot start: %s", error.what());
        // Queued: start-up may fail before the host has entered its event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int vandrel_app_main(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromUtf8(argv[i]));
    }
    startApplication(std::move(arguments));
    return 0;
}
