#pragma once

// Calls a method from the application side and waits for the answer; what the call throws is thrown here.

#include "platform/engine/app/app_method_channel.h"
#include "platform/engine/app/platform_exception.h"
#include "tests/support/await_task.h"

namespace vandrel::test_support {

inline engine::EncodableValue invoke(
    const std::string& channel, const std::string& method, engine::EncodableValue arguments = {})
{
    return awaitTask(engine::AppMethodChannel(channel).invokeMethod(method, std::move(arguments)), method);
}

// Returns once every message sent before it between the two sides has been delivered: a call's
// answer travels the same queue behind them.
inline void drainMessages()
{
    try {
        invoke("vandrel.test/drain", "drain");
    } catch (const engine::MissingPluginException&) {
    }
}

} // namespace vandrel::test_support
