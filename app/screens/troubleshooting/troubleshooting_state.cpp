/*
 * Runs the troubleshooting probe. It keeps the kinds the config does not hide, probes them one at
 * a time through ApiScanner, records each kind's status and emits changed at every step. A
 * generation counter lets close and retry orphan a running scan: after each awaited probe the
 * coroutine compares its generation and quits if the value has moved on.
 */
#include "app/screens/troubleshooting/troubleshooting_state.h"

#include "app/services/api/api_scanner.h"
#include "app/services/config/app_config.h"

#include <QPointer>

namespace vandrel::screens {

using namespace services;

TroubleshootingState::TroubleshootingState(std::shared_ptr<AppConfig> config, std::shared_ptr<ApiScanner> scanner)
    : m_config(std::move(config))
    , m_scanner(std::move(scanner))
{
    // Fixed catalogue order; the config decides through hiddenInTroubleshooting which kinds drop
    // out.
    for (const VandrelApi kind : { VandrelApi::web, VandrelApi::admin, VandrelApi::api, VandrelApi::matomo,
             VandrelApi::public_, VandrelApi::sign }) {
        if (!hiddenInTroubleshooting(kind, *m_config)) {
            m_kinds.append(kind);
        }
    }
}

TroubleshootingState::~TroubleshootingState()
{
    // Closing here cancels a probe still in flight when the state is destroyed.
    close();
}

QString TroubleshootingState::rowLabel(VandrelApi kind)
{
    return QStringLiteral("troubleshooting_dialog__") + vandrelApiName(kind).toLower() + QStringLiteral("_message");
}

ApiStatus TroubleshootingState::status(VandrelApi kind) const
{
    const auto it = m_statuses.find(kind);
    // A kind with no entry has not been probed yet, so it reports waiting and not ok.
    return it != m_statuses.end() ? it->second : ApiStatus { kind, false, ApiScanStatus::waiting };
}

void TroubleshootingState::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    scan(m_generation);
}

bool TroubleshootingState::retry()
{
    if (!m_scanFinished) {
        return false;
    }
    // statuses are cleared so every row reads waiting again, the generation moves on and m_running
    // is reset, so the following start really begins a scan.
    m_scanFinished = false;
    m_statuses.clear();
    ++m_generation;
    m_running = false;
    emit changed();
    start();
    return true;
}

void TroubleshootingState::close()
{
    if (m_running && !m_scanFinished) {
        // Cancels only while a probe may be in flight; the generation bump alone stops later
        // steps.
        m_scanner->cancel();
    }
    ++m_generation;
    m_running = false;
}

QCoro::Task<> TroubleshootingState::scan(int generation)
{
    // The QPointer shows whether the state was destroyed during an await; the scanner and kinds
    // are copied into the frame so the loop does not depend on members while suspended.
    const QPointer<TroubleshootingState> self(this);
    const auto scanner = m_scanner;
    const QList<VandrelApi> kinds = m_kinds;
    for (const VandrelApi kind : kinds) {
        m_statuses[kind] = ApiStatus { kind, false, ApiScanStatus::scanning };
        emit changed();
        ApiStatus result = co_await scanner->scan(kind);
        if (!self || generation != m_generation) {
            co_return;
        }
        m_statuses[kind] = result;
        emit changed();
    }
    // Only a scan that got through every kind without being orphaned marks the scan finished.
    m_scanFinished = true;
    emit changed();
}

} // namespace vandrel::screens
