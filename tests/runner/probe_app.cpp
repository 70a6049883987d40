// Stands in for the application library: writes the arguments it receives (one a line, as bytes)
// to VANDREL_PROBE_ARGUMENTS and ends the program when VANDREL_PROBE_QUIT is set.

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

extern "C" __attribute__((visibility("default"))) int vandrel_app_main(int argc, const char* const* argv)
{
    const QString path = qEnvironmentVariable("VANDREL_PROBE_ARGUMENTS");
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int i = 0; i < argc; ++i) {
                file.write(argv[i]);
                file.write("\n");
            }
        }
    }
    if (qEnvironmentVariableIsSet("VANDREL_PROBE_QUIT")) {
        QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    }
    return 0;
}
