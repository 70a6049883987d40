/*
 * Connects the two endpoints of each hub. Send copies the message and queues its delivery on the
 * hub's context object, where the peer's handler for the channel is looked up. Any reply is queued
 * back the same way. A shared token marks the hub alive, and replies and event sinks check it
 * before acting. A process-wide list of live hubs lets current() find the newest one.
 */
#include "platform/engine/internal/messenger_hub.h"

#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace vandrel::engine {

namespace {

// Engines alive, oldest first; the application talks to the newest.
std::vector<MessengerHub*>& hubs()
{
    // Allocated once and never freed, so hubs destroyed late during exit still find the list.
    static auto* all = new std::vector<MessengerHub*>;
    return *all;
}

} // namespace

class MessengerHub::Endpoint : public BinaryMessenger {
public:
    Endpoint(QObject* context, std::weak_ptr<int> alive)
        : m_context(context)
        , m_alive(std::move(alive))
    {
    }

    void setPeer(Endpoint* peer) { m_peer = peer; }

    void Send(
        const std::string& channel, const std::uint8_t* message, std::size_t size, BinaryReply reply) const override
    {
        std::vector<std::uint8_t> data(message, message + size);
        Endpoint* peer = m_peer;
        QObject* context = m_context;
        std::weak_ptr<int> alive = m_alive;
        // The answer, too, comes back as a queued call, and only while the engine lives.
        BinaryReply queuedReply;
        if (reply) {
            queuedReply = [context, alive, reply](const std::uint8_t* answer, std::size_t answerSize) {
                if (alive.expired()) {
                    return;
                }
                std::vector<std::uint8_t> copy(answer, answer + answerSize);
                QMetaObject::invokeMethod(
                    context, [reply, copy = std::move(copy)] { reply(copy.data(), copy.size()); },
                    Qt::QueuedConnection);
            };
        }
        QMetaObject::invokeMethod(
            context,
            [peer, channel, data = std::move(data), queuedReply] {
                // The handler is looked up when the call runs, not when it was sent, so a handler
                // set or removed in between takes effect.
                const auto found = peer->m_handlers.find(channel);
                if (found == peer->m_handlers.end() || !found->second) {
                    if (queuedReply) {
                        // With no handler on the channel, the sender gets an empty answer.
                        queuedReply(nullptr, 0);
                    }
                    return;
                }
                // A copy: the handler may replace itself.
                auto handler = found->second;
                // A handler always gets a callable reply, which is a no-op when the sender asked
                // for none.
                handler(data.data(), data.size(), queuedReply ? queuedReply : BinaryReply([](auto, auto) {}));
            },
            Qt::QueuedConnection);
    }

    void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) override
    {
        if (handler) {
            m_handlers[channel] = std::move(handler);
        } else {
            m_handlers.erase(channel);
        }
    }

    // The returned pointer expires when the hub resets its token.
    std::weak_ptr<const void> Lifetime() const override { return std::weak_ptr<const void>(m_alive.lock()); }

private:
    QObject* m_context;
    std::weak_ptr<int> m_alive;
    Endpoint* m_peer = nullptr;
    std::map<std::string, BinaryMessageHandler> m_handlers;
};

MessengerHub::MessengerHub()
    : m_context(std::make_unique<QObject>())
    , m_alive(std::make_shared<int>(0))
    , m_platform(std::make_unique<Endpoint>(m_context.get(), m_alive))
    , m_app(std::make_unique<Endpoint>(m_context.get(), m_alive))
{
    // Each endpoint's peer is the other one, so what one end sends reaches the other end's
    // handlers.
    m_platform->setPeer(m_app.get());
    m_app->setPeer(m_platform.get());
    // The newest hub goes last, which current() relies on.
    hubs().push_back(this);
}

MessengerHub::~MessengerHub()
{
    std::erase(hubs(), this);
    // Queued deliveries die with the context; answers after this point are dropped.
    m_alive.reset();
    m_context.reset();
}

BinaryMessenger* MessengerHub::platformSide()
{
    return m_platform.get();
}

BinaryMessenger* MessengerHub::appSide()
{
    return m_app.get();
}

MessengerHub* MessengerHub::current()
{
    return hubs().empty() ? nullptr : hubs().back();
}

} // namespace vandrel::engine
