#pragma once

#include "platform/engine/app/event_subscription.h"
#include "platform/engine/app/platform_exception.h"
#include "platform/engine/encodable_value.h"

#include <functional>
#include <string>

namespace vandrel::engine {

// The application's side of a named event channel: a broadcast stream. The first listener makes
// the plug-in start ("listen"), the last one leaving makes it stop ("cancel"); every listener
// receives the events that arrive while it listens, on the main thread.
class AppEventChannel {
public:
    using EventHandler = std::function<void(const EncodableValue& event)>;
    using ErrorHandler = std::function<void(const PlatformException& error)>;
    using DoneHandler = std::function<void()>;

    explicit AppEventChannel(std::string name, EncodableValue arguments = EncodableValue());

    // An error that the plug-in reports when asked to start reaches onError.
    [[nodiscard]] EventSubscription listen(
        EventHandler onEvent, ErrorHandler onError = nullptr, DoneHandler onDone = nullptr) const;

private:
    std::string m_name;
    EncodableValue m_arguments;
};

} // namespace vandrel::engine
