#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vandrel::engine {

// The answer to a message; an empty answer (size 0) means that nobody handled it.
using BinaryReply = std::function<void(const std::uint8_t* reply, std::size_t size)>;
using BinaryMessageHandler = std::function<void(const std::uint8_t* message, std::size_t size, BinaryReply reply)>;

// Messages between the application and the plug-ins, by channel name. Each side sends to the
// other side's handler for the channel; handlers and answers are called later, from the main
// thread's event loop, never inside Send.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    virtual void Send(const std::string& channel, const std::uint8_t* message, std::size_t size,
        BinaryReply reply = nullptr) const = 0;
    // A null handler removes the channel's handler.
    virtual void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
    // Expires when the messenger goes away, for holders (event sinks) that may outlive it.
    virtual std::weak_ptr<const void> Lifetime() const = 0;
};

} // namespace vandrel::engine
