#pragma once

#include "app/services/utility/clock.h"
#include "platform/plugins/battery/battery.h"
#include "platform/plugins/camera/camera.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace vandrel::recorder {

// What the recording screen needs of the machine: the cameras, the battery, the free space of the
// documents folder's volume, and time. One set per process, made at first use; tests put their own.
struct RecorderPlatform {
    std::shared_ptr<platform::Camera> camera;
    std::shared_ptr<platform::Battery> battery;
    std::function<QCoro::Task<qint64>()> freeBytes;
    std::shared_ptr<services::Clock> clock;

    static RecorderPlatform& current();
    static void setCurrent(RecorderPlatform platform);
    static RecorderPlatform standard();

    // Free bytes of the volume of the documents folder, asked of its nearest existing folder so that
    // a documents folder not made yet is not read as a full volume.
    static QCoro::Task<qint64> documentsFreeBytes();
};

} // namespace vandrel::recorder
