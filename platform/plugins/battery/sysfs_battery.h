#pragma once

#include "platform/plugins/battery/battery.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>

namespace vandrel::platform {

// The battery as the kernel's power-supply class describes it ("/sys/class/power_supply/<name>/"
// with "type" Battery, "capacity" and "status"). A machine without a battery reads as full and
// not charging, so nothing that guards against a flat battery stops a desktop computer.
class SysfsBattery : public QObject, public Battery {
    Q_OBJECT
public:
    static constexpr auto kPowerSupplyFolder = "/sys/class/power_supply";

    explicit SysfsBattery(QString powerSupplyFolder = QString::fromLatin1(kPowerSupplyFolder),
        std::chrono::milliseconds pollInterval = std::chrono::seconds(5), QObject* parent = nullptr);

    QCoro::Task<int> batteryLevel() override;
    QCoro::Task<BatteryState> batteryState() override;
    engine::EventSubscription onBatteryStateChanged(Listener listener) override;

    // The state now, read synchronously; public for the tests.
    BatteryState readState() const;

private:
    // The first battery's folder; empty when the machine has none.
    QString batteryFolder() const;
    void poll();

    QString m_root;
    QTimer m_poll;
    std::map<int, Listener> m_listeners;
    int m_nextId = 0;
    std::optional<BatteryState> m_lastState;
};

} // namespace vandrel::platform
