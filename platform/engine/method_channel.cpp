/*
 * Wraps a method call handler in a message handler that decodes each message and passes the call,
 * with its own MethodResult, to the plug-in.
 */
#include "platform/engine/method_channel.h"

namespace vandrel::engine {

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger)
    , m_name(std::move(name))
{
}

void MethodChannel::SetMethodCallHandler(MethodCallHandler handler)
{
    if (!handler) {
        m_messenger->SetMessageHandler(m_name, nullptr);
        return;
    }
    m_messenger->SetMessageHandler(
        m_name, [handler = std::move(handler)](const std::uint8_t* message, std::size_t size, BinaryReply reply) {
            // The result is on the heap so the handler may keep it and answer later. If it is
            // dropped unanswered, its destructor answers "not implemented".
            auto result = std::make_unique<MethodResult>(std::move(reply));
            MethodCall call;
            try {
                call = StandardMethodCodec::DecodeMethodCall(message, size);
            } catch (const CodecError& error) {
                result->Error("malformed", std::string(error.what()));
                return;
            }
            handler(call, std::move(result));
        });
}

} // namespace vandrel::engine
