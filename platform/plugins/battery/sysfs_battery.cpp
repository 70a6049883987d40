/*
 * Reads the battery's level and charging state from the kernel's power-supply folders. Every read
 * searches again for the first subfolder, by name, whose type file says Battery. State changes
 * come from a timer that runs only while at least one listener is subscribed. Each tick compares a
 * fresh reading with the last one and calls the listeners only on a difference.
 */
#include "platform/plugins/battery/sysfs_battery.h"

#include "platform/engine/app/platform_exception.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace vandrel::platform {

namespace {

// Trimmed because these files end in a newline, which would spoil the comparisons with "Battery",
// "Charging" and the other words; an unreadable file gives nullopt.
std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromLatin1(file.readAll()).trimmed();
}

} // namespace

SysfsBattery::SysfsBattery(QString powerSupplyFolder, std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent)
    , m_root(std::move(powerSupplyFolder))
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &SysfsBattery::poll);
}

QString SysfsBattery::batteryFolder() const
{
    const QDir root(m_root);
    // Sorting by name makes "the first battery" the same on every read when there are several.
    const auto entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const auto& entry : entries) {
        if (readText(root.filePath(entry + QStringLiteral("/type"))) == QStringLiteral("Battery")) {
            return root.filePath(entry);
        }
    }
    return {};
}

BatteryState SysfsBattery::readState() const
{
    const auto folder = batteryFolder();
    if (folder.isEmpty()) {
        return BatteryState::full;
    }
    const auto status = readText(QDir(folder).filePath(QStringLiteral("status")));
    // A battery whose status cannot be read is unknown, unlike a machine without a battery.
    if (!status) {
        return BatteryState::unknown;
    }
    if (*status == QStringLiteral("Charging")) {
        return BatteryState::charging;
    }
    if (*status == QStringLiteral("Discharging")) {
        return BatteryState::discharging;
    }
    if (*status == QStringLiteral("Full")) {
        return BatteryState::full;
    }
    if (*status == QStringLiteral("Not charging")) {
        return BatteryState::connectedNotCharging;
    }
    // Any other text, such as "Unknown", falls through to unknown.
    return BatteryState::unknown;
}

QCoro::Task<int> SysfsBattery::batteryLevel()
{
    const auto folder = batteryFolder();
    if (folder.isEmpty()) {
        co_return 100;
    }
    bool ok = false;
    // A missing or unreadable capacity file becomes an empty string, which fails toInt and so
    // throws.
    const int level = readText(QDir(folder).filePath(QStringLiteral("capacity"))).value_or(QString()).toInt(&ok);
    if (!ok) {
        throw engine::PlatformException("UNAVAILABLE", std::string("Battery level not available."), {});
    }
    // A reading outside the range is pulled into it: 104 becomes 100.
    co_return std::clamp(level, 0, 100);
}

QCoro::Task<BatteryState> SysfsBattery::batteryState()
{
    co_return readState();
}

engine::EventSubscription SysfsBattery::onBatteryStateChanged(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    if (!m_poll.isActive()) {
        // The baseline is read when polling starts, so the first tick reports only a real change
        // and not the state as it already is.
        m_lastState = readState();
        m_poll.start();
    }
    // QPointer lets the subscription outlive the battery: ending it after the battery is gone does
    // nothing.
    return engine::EventSubscription([self = QPointer(this), id] {
        if (self) {
            self->m_listeners.erase(id);
            if (self->m_listeners.empty()) {
                // With no listeners left the timer stops, and the next subscription reads a new
                // baseline.
                self->m_poll.stop();
            }
        }
    });
}

void SysfsBattery::poll()
{
    const auto state = readState();
    if (m_lastState == state) {
        return;
    }
    m_lastState = state;
    // Over a copy: a listener may cancel its own subscription.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        // Skips listeners that an earlier listener in this same round cancelled.
        if (m_listeners.contains(id)) {
            listener(state);
        }
    }
}

} // namespace vandrel::platform
