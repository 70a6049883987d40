#include "platform/engine/engine.h"

#include "platform/win32/qt_bridge.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <iostream>

namespace vandrel::engine {

int GetDpiForMonitor(HMONITOR monitor)
{
    const QScreen* screen = win32::screenForMonitor(monitor);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? qRound(screen->devicePixelRatio() * 96) : 96;
}

void ResyncOutputStreams()
{
    // The C++ streams write through C's, so that they follow a reopened stdout and stderr.
    std::ios::sync_with_stdio(true);
    for (auto* stream : { &std::cout, &std::cerr, &std::clog }) {
        stream->clear();
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace vandrel::engine
