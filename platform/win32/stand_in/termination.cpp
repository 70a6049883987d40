// The system's requests to end the program: a logout or shutdown sends SIGTERM, a closed terminal
// SIGHUP, Ctrl+C SIGINT. Each would end the program on the spot, and whatever it holds open (a
// recording under way) with it. Here each closes the top-level windows instead, as Windows' own
// "End task" does, so the program ends exactly as when its window is closed.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/stand_in/window_table.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vandrel::win32 {

namespace {

// The handler only writes the signal's number here; the event loop reads it, where anything may be
// done.
std::array<int, 2> g_requests { -1, -1 };

void onTerminationRequest(int signalNumber)
{
    const int saved = errno;
    const char number = static_cast<char>(signalNumber);
    // A full socket already holds a request that is yet to be read: nothing is lost.
    [[maybe_unused]] const auto written = ::write(g_requests[1], &number, 1);
    errno = saved;
}

void closeTopLevelWindows()
{
    char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(g_requests[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            trace(QStringLiteral("termination request signal=%1").arg(int(numbers[i])));
        }
    }
    const auto windows = WindowTable::instance().liveTopLevels();
    // No window yet, or the last one already going: the program ends as it would after closing it.
    if (windows.empty()) {
        PostQuitMessage(0);
        return;
    }
    for (HWND window : windows) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
}

} // namespace

void closeWindowsOnTerminationRequests()
{
    if (g_requests[0] >= 0 || QCoreApplication::instance() == nullptr) {
        return;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    g_requests = { ends[0], ends[1] };
    auto* notifier = new QSocketNotifier(g_requests[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &closeTopLevelWindows);
    struct sigaction action { };
    action.sa_handler = &onTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : { SIGTERM, SIGHUP, SIGINT }) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace vandrel::win32
