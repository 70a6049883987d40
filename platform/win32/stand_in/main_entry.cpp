// The program's main(): starts Qt and hands over to the Windows entry point, as the Windows loader
// would.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/windows_api.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // Qt Multimedia's default GStreamer back end crashes without its plug-ins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    // Chromium's sandbox refuses to start as root; the single sign-on's web view needs it off there.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrel"));
    QApplication::setApplicationName(QStringLiteral("VandrelCapture"));
    // The program ends when its window procedure posts the quit message, not when Qt sees no window.
    QApplication::setQuitOnLastWindowClosed(false);
    vandrel::win32::closeWindowsOnTerminationRequests();
    return wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
}
