#include "platform/engine/app/app_method_channel.h"

#include "platform/engine/app/platform_exception.h"
#include "platform/engine/internal/messenger_hub.h"
#include "platform/engine/standard_codec.h"

#include <QCoreApplication>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace vandrel::engine {

namespace {

struct PendingReply {
    bool done = false;
    std::vector<std::uint8_t> data;
    std::coroutine_handle<> waiting;
};

// Awaits the one answer of a message; the messenger delivers it from the event loop.
struct ReplyAwaiter {
    std::shared_ptr<PendingReply> pending;

    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
    std::vector<std::uint8_t> await_resume() { return std::move(pending->data); }
};

void complete(const std::shared_ptr<PendingReply>& pending, const std::uint8_t* data, std::size_t size)
{
    if (pending->done) {
        return;
    }
    pending->data.assign(data, data + size);
    pending->done = true;
    if (pending->waiting) {
        std::exchange(pending->waiting, nullptr).resume();
    }
}

// When the engine goes away with the message still undelivered, the caller gets the empty answer
// (from the event loop) instead of waiting for ever.
struct ReplyGuard {
    explicit ReplyGuard(std::shared_ptr<PendingReply> pending)
        : pending(std::move(pending))
    {
    }
    ReplyGuard(const ReplyGuard&) = delete;
    ReplyGuard& operator=(const ReplyGuard&) = delete;

    std::shared_ptr<PendingReply> pending;
    ~ReplyGuard()
    {
        if (!pending->done && QCoreApplication::instance() != nullptr) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [pending = pending] { complete(pending, nullptr, 0); },
                Qt::QueuedConnection);
        }
    }
};

} // namespace

AppMethodChannel::AppMethodChannel(std::string name)
    : m_name(std::move(name))
{
}

QCoro::Task<EncodableValue> AppMethodChannel::invokeMethod(std::string method, EncodableValue arguments) const
{
    // The frame keeps its own copy: a channel object may go away while the call is under way.
    const std::string channel = m_name;
    auto* hub = MessengerHub::current();
    if (hub == nullptr) {
        throw MissingPluginException(method, channel);
    }
    const auto message = StandardMethodCodec::EncodeMethodCall(MethodCall { method, std::move(arguments) });
    auto pending = std::make_shared<PendingReply>();
    auto guard = std::make_shared<ReplyGuard>(pending);
    hub->appSide()->Send(channel, message.data(), message.size(),
        [pending, guard](const std::uint8_t* data, std::size_t size) { complete(pending, data, size); });
    // A named awaiter, not a braced temporary: GCC 12 destroys the members of a brace-initialised
    // temporary in a co_await twice, which released the pending reply while the callback still held it.
    ReplyAwaiter awaiter { pending };
    const auto reply = co_await awaiter;
    if (reply.empty()) {
        throw MissingPluginException(method, channel);
    }
    auto envelope = StandardMethodCodec::DecodeEnvelope(reply.data(), reply.size());
    if (envelope.error) {
        throw PlatformException(envelope.error->code, envelope.error->message, envelope.error->details);
    }
    co_return std::move(*envelope.result);
}

} // namespace vandrel::engine
