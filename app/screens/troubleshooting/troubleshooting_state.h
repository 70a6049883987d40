#pragma once

#include "app/services/model/api_status.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <map>
#include <memory>

namespace vandrel::services {
class ApiScanner;
class AppConfig;
} // namespace vandrel::services

namespace vandrel::screens {

// The troubleshooting scan below its dialog: the service kinds probed one after another, each row
// waiting, scanning, then done with its outcome; Retry only once the scan has ended.
class TroubleshootingState : public QObject {
    Q_OBJECT
public:
    TroubleshootingState(std::shared_ptr<services::AppConfig> config, std::shared_ptr<services::ApiScanner> scanner);
    ~TroubleshootingState() override;

    // The kinds in catalogue order, without those left out of the scan.
    const QList<services::VandrelApi>& kinds() const { return m_kinds; }
    // Each kind's latest status; (kind, not ok, waiting) before its probe starts.
    services::ApiStatus status(services::VandrelApi kind) const;
    bool scanFinished() const { return m_scanFinished; }

    // Starts a scan unless one runs.
    void start();
    // A new scan from the first kind, every row back to waiting; only once the scan has ended.
    bool retry();
    // Aborts the probe in flight; nothing of the scan arrives afterwards.
    void close();

    // The label of a kind's row: "troubleshooting_dialog__" + kind in lower case + "_message".
    static QString rowLabel(services::VandrelApi kind);

signals:
    void changed();

private:
    QCoro::Task<> scan(int generation);

    std::shared_ptr<services::AppConfig> m_config;
    std::shared_ptr<services::ApiScanner> m_scanner;
    QList<services::VandrelApi> m_kinds;
    std::map<services::VandrelApi, services::ApiStatus> m_statuses;
    bool m_scanFinished = false;
    bool m_running = false;
    // A scan whose generation is no longer current stops at its next step.
    int m_generation = 0;
};

} // namespace vandrel::screens
