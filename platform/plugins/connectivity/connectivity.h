#pragma once

#include <QCoroTask>
#include <QList>

#include <functional>

namespace vandrel::platform {

// The kinds of network link the platform reports; `none` means no link at all.
enum class ConnectivityResult { none, wifi, ethernet, mobile, bluetooth, other };

// The platform's view of network connectivity: the current links and a stream of changes.
class Connectivity {
public:
    using Listener = std::function<void(const QList<ConnectivityResult>& results)>;
    using ListenerId = int;

    virtual ~Connectivity() = default;

    virtual QCoro::Task<QList<ConnectivityResult>> checkConnectivity() = 0;
    // Every change is delivered from the event loop, in the order the platform reported it.
    virtual ListenerId listen(Listener listener) = 0;
    virtual void cancel(ListenerId id) = 0;
};

} // namespace vandrel::platform
