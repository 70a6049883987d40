/*
 * Adapts a StreamHandler to a message channel. SetStreamHandler installs one message handler that
 * decodes each call, turns "listen" and "cancel" into OnListen and OnCancel, and answers through a
 * MethodResult. A flag shared by the handler's copies records whether a stream is active. Each
 * listen hands the plug-in a fresh ChannelEventSink, which sends events on the same channel until
 * the messenger's lifetime ends.
 */
#include "platform/engine/event_channel.h"

#include "platform/engine/method_result.h"
#include "platform/engine/standard_codec.h"

namespace vandrel::engine {

namespace {

// Sends a stream's events to the application while the messenger lives.
class ChannelEventSink : public EventSink {
public:
    ChannelEventSink(BinaryMessenger* messenger, std::string channel)
        : m_messenger(messenger)
        , m_lifetime(messenger->Lifetime())
        , m_channel(std::move(channel))
    {
    }

    void Success(const EncodableValue& event) override { send(StandardMethodCodec::EncodeSuccessEnvelope(event)); }
    void Error(
        const std::string& code, const std::optional<std::string>& message, const EncodableValue& details) override
    {
        send(StandardMethodCodec::EncodeErrorEnvelope(MethodError { code, message, details }));
    }
    // An empty message, unlike any envelope, tells the application that the stream has ended.
    void EndOfStream() override { send({}); }

private:
    void send(const std::vector<std::uint8_t>& message)
    {
        // Events sent after the messenger's lifetime has ended are dropped, so a sink that a
        // plug-in keeps never touches the messenger past that point.
        if (m_lifetime.expired()) {
            return;
        }
        m_messenger->Send(m_channel, message.data(), message.size());
    }

    BinaryMessenger* m_messenger;
    std::weak_ptr<const void> m_lifetime;
    std::string m_channel;
};

// A null error means the call succeeded, and it is answered with an empty value.
void answer(MethodResult& result, const std::unique_ptr<StreamHandlerError>& error)
{
    if (error) {
        result.Error(error->code, error->message, error->details);
    } else {
        result.Success();
    }
}

} // namespace

EventChannel::EventChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger)
    , m_name(std::move(name))
{
}

void EventChannel::SetStreamHandler(std::unique_ptr<StreamHandler> handler)
{
    if (!handler) {
        m_messenger->SetMessageHandler(m_name, nullptr);
        return;
    }
    std::shared_ptr<StreamHandler> shared = std::move(handler);
    // The flag is heap-allocated so that every copy of the lambda sees the same one.
    auto listening = std::make_shared<bool>(false);
    BinaryMessenger* messenger = m_messenger;
    const std::string name = m_name;
    m_messenger->SetMessageHandler(
        m_name, [shared, listening, messenger, name](const std::uint8_t* message, std::size_t size, BinaryReply reply) {
            MethodResult result(std::move(reply));
            MethodCall call;
            try {
                call = StandardMethodCodec::DecodeMethodCall(message, size);
            } catch (const CodecError& error) {
                result.Error("malformed", std::string(error.what()));
                return;
            }
            if (call.method == "listen") {
                // A second listen restarts the stream.
                if (*listening) {
                    shared->OnCancel(EncodableValue());
                }
                // A failed listen leaves no stream active, so a cancel that follows is answered
                // with an error.
                auto error = shared->OnListen(call.arguments, std::make_unique<ChannelEventSink>(messenger, name));
                *listening = !error;
                answer(result, error);
            } else if (call.method == "cancel") {
                if (!*listening) {
                    result.Error("error", std::string("No active stream to cancel"));
                    return;
                }
                *listening = false;
                // The flag is cleared before OnCancel runs, so the stream counts as stopped even
                // when OnCancel returns an error.
                answer(result, shared->OnCancel(call.arguments));
            } else {
                // Any other method name gets an empty reply.
                result.NotImplemented();
            }
        });
}

} // namespace vandrel::engine
