// A program that records with the synthetic camera into the given folder and waits, to be killed
// by a test in the middle of its recording.
#include "platform/plugins/camera/synthetic_camera.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>
#include <memory>

using namespace vandrel::platform;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: synthetic_camera_child <folder>\n");
        return 2;
    }
    SyntheticCamera camera(SyntheticCamera::Options { {}, QSize(320, 240), 15, arguments[1] });
    std::unique_ptr<CameraController> controller;
    auto record = [&]() -> QCoro::Task<void> {
        try {
            controller
                = camera.createController((co_await camera.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
            co_await controller->initialize();
            co_await controller->startVideoRecording();
            std::printf("recording\n");
            std::fflush(stdout);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot record: %s\n", error.what());
            QCoreApplication::exit(1);
        }
    };
    auto running = record();
    return application.exec();
}
