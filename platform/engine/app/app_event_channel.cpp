/*
 * Keeps one shared stream per pair of messenger hub and channel name in a process-wide map, and
 * fans every message that arrives on that channel out to the stream's listeners. listen() adds a
 * listener; the first one on a stream installs the channel's message handler and sends "listen"
 * with the channel's arguments. The returned subscription removes its listener, and when it was
 * the last it erases the map entry, removes the handler and sends "cancel". The handler and the
 * subscriptions hold the stream only weakly, so a stream erased from the map stops delivering.
 */
#include "platform/engine/app/app_event_channel.h"

#include "platform/engine/internal/messenger_hub.h"
#include "platform/engine/standard_codec.h"

#include <QtDebug>

#include <map>
#include <memory>
#include <vector>

namespace vandrel::engine {

namespace {

// The id lets a subscription find its own entry again and lets deliver() skip listeners removed
// during a delivery; any of the three handlers may be empty and is then skipped.
struct Listener {
    int id;
    AppEventChannel::EventHandler onEvent;
    AppEventChannel::ErrorHandler onError;
    AppEventChannel::DoneHandler onDone;
};

// One stream per channel of an engine, shared by its listeners.
struct Stream {
    MessengerHub* hub;
    // Expires with the messenger: listen() then discards the stream, and the last cancel no longer
    // touches the hub.
    std::weak_ptr<const void> lifetime;
    std::string name;
    std::vector<Listener> listeners;
    // Ids count up from 1 and are not reused while the stream lives; a new stream starts again at
    // 1.
    int nextId = 1;
};

// Keyed by hub address and name, so the same channel on two engines gets two separate streams.
std::map<std::pair<MessengerHub*, std::string>, std::shared_ptr<Stream>>& streams()
{
    // Never destroyed: subscriptions held by statics are cancelled at exit.
    static auto* all = new std::map<std::pair<MessengerHub*, std::string>, std::shared_ptr<Stream>>;
    return *all;
}

// Only the answer to "listen" is routed. When it is an error envelope and the stream still exists,
// every listener of that moment gets it through onError. Empty and successful answers are ignored.
// A "cancel" call passes an empty weak pointer, so its answer reaches nobody.
void sendCall(MessengerHub* hub, const std::string& channel, const std::string& method, const EncodableValue& arguments,
    std::weak_ptr<Stream> stream)
{
    const auto message = StandardMethodCodec::EncodeMethodCall(MethodCall { method, arguments });
    hub->appSide()->Send(
        channel, message.data(), message.size(), [stream, method](const std::uint8_t* data, std::size_t size) {
            auto current = stream.lock();
            if (size == 0) {
                return;
            }
            try {
                auto envelope = StandardMethodCodec::DecodeEnvelope(data, size);
                if (envelope.error && current && method == "listen") {
                    const PlatformException error(
                        envelope.error->code, envelope.error->message, envelope.error->details);
                    const auto listeners = current->listeners;
                    for (const auto& listener : listeners) {
                        if (listener.onError) {
                            listener.onError(error);
                        }
                    }
                }
            } catch (const CodecError& error) {
                // A malformed answer is only logged; no listener hears of it.
                qWarning("Malformed answer to %s: %s", method.c_str(), error.what());
            }
        });
}

// An empty message ends the stream for its listeners: each one still registered gets onDone. The
// stream and its handler stay in place. Any other message is decoded once and given to every
// listener.
void deliver(const std::shared_ptr<Stream>& stream, const std::uint8_t* data, std::size_t size)
{
    // Over a copy: a listener may cancel itself or another one.
    const auto listeners = stream->listeners;
    // Looks in the live list, not the copy, so a listener cancelled by an earlier callback of this
    // same delivery is skipped.
    const auto stillListening = [&stream](int id) {
        for (const auto& listener : stream->listeners) {
            if (listener.id == id) {
                return true;
            }
        }
        return false;
    };
    if (size == 0) {
        for (const auto& listener : listeners) {
            if (stillListening(listener.id) && listener.onDone) {
                listener.onDone();
            }
        }
        return;
    }
    StandardMethodCodec::Envelope envelope;
    try {
        envelope = StandardMethodCodec::DecodeEnvelope(data, size);
    } catch (const CodecError& error) {
        qWarning("Malformed event on %s: %s", stream->name.c_str(), error.what());
        return;
    }
    for (const auto& listener : listeners) {
        if (!stillListening(listener.id)) {
            continue;
        }
        // Every listener gets the same decoded result; an error envelope goes to onError and is
        // dropped for a listener without one.
        if (envelope.result) {
            if (listener.onEvent) {
                listener.onEvent(*envelope.result);
            }
        } else if (listener.onError) {
            listener.onError(PlatformException(envelope.error->code, envelope.error->message, envelope.error->details));
        }
    }
}

} // namespace

AppEventChannel::AppEventChannel(std::string name, EncodableValue arguments)
    : m_name(std::move(name))
    , m_arguments(std::move(arguments))
{
}

EventSubscription AppEventChannel::listen(EventHandler onEvent, ErrorHandler onError, DoneHandler onDone) const
{
    auto* hub = MessengerHub::current();
    if (hub == nullptr) {
        // No engine: a stream that never delivers.
        return EventSubscription([] {});
    }
    const auto key = std::make_pair(hub, m_name);
    // operator[] inserts an empty pointer when the key is new.
    auto& stream = streams()[key];
    // A stream left from an engine that has gone (another may live at its address) starts anew.
    if (stream && stream->lifetime.expired()) {
        stream.reset();
    }
    // Computed before the stream is created, so a kept stream with no listeners also counts as a
    // first listen.
    const bool first = !stream || stream->listeners.empty();
    if (!stream) {
        stream = std::make_shared<Stream>(Stream { hub, hub->appSide()->Lifetime(), m_name, {}, 1 });
    }
    const int id = stream->nextId++;
    stream->listeners.push_back(Listener { id, std::move(onEvent), std::move(onError), std::move(onDone) });
    std::weak_ptr<Stream> weak = stream;
    // Later listeners join silently and receive only the events that arrive after they joined.
    if (first) {
        // Events need no answer, so the reply is ignored.
        hub->appSide()->SetMessageHandler(m_name, [weak](const std::uint8_t* data, std::size_t size, BinaryReply) {
            if (auto current = weak.lock()) {
                deliver(current, data, size);
            }
        });
        sendCall(hub, m_name, "listen", m_arguments, weak);
    }
    // Copies for the cancel closure, which may run after this channel object is gone.
    const auto arguments = m_arguments;
    const auto name = m_name;
    return EventSubscription([weak, id, key, arguments, name] {
        auto current = weak.lock();
        // The stream may already be gone, for instance replaced after its engine went away.
        if (!current) {
            return;
        }
        std::erase_if(current->listeners, [id](const Listener& listener) { return listener.id == id; });
        if (!current->listeners.empty()) {
            return;
        }
        // Erased first, so a listen() made after this builds a new stream and sends "listen"
        // again.
        streams().erase(key);
        // Only an engine still alive is told.
        if (!current->lifetime.expired()) {
            current->hub->appSide()->SetMessageHandler(name, nullptr);
            sendCall(current->hub, name, "cancel", arguments, {});
        }
    });
}

} // namespace vandrel::engine
