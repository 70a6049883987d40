// Channels between the application and the plug-ins of an engine, its registrars and the
// application lifecycle.

#include "platform/engine/app/app_event_channel.h"
#include "platform/engine/app/app_lifecycle.h"
#include "platform/engine/app/app_method_channel.h"
#include "platform/engine/engine.h"
#include "platform/engine/event_channel.h"
#include "platform/engine/method_channel.h"
#include "tests/support/await_task.h"
#include "tests/support/invoke_helper.h"

#include <QCoroTask>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::engine;

namespace {

using vandrel::test_support::awaitTask;
using vandrel::test_support::invoke;
using vandrel::test_support::kHangMs;

// m_engine is declared before m_messenger, so the engine exists when Messenger() is called in the
// member initialiser.
class ChannelTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> m_engine = Engine::Create();
    BinaryMessenger* m_messenger = m_engine->Messenger();
};

// One handler answers by method name: "double" with success, "fail" with an error, "forget" by
// dropping the result and anything else with NotImplemented.
TEST_F(ChannelTest, MethodCallsAnswerSuccessErrorOrNotImplemented)
{
    MethodChannel channel(m_messenger, "calc");
    channel.SetMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "double") {
            result->Success(EncodableValue(*call.arguments.IntegerValue() * 2));
        } else if (call.method == "fail") {
            result->Error("bad", std::string("it failed"), EncodableValue(std::int32_t { 1 }));
        } else if (call.method == "forget") {
            // Dropped without an answer: the caller must not wait for ever.
        } else {
            result->NotImplemented();
        }
    });

    // The answer comes back as int64 42 even though 21 was sent as int32.
    EXPECT_EQ(invoke("calc", "double", EncodableValue(std::int32_t { 21 })), EncodableValue(std::int64_t { 42 }));
    try {
        invoke("calc", "fail");
        FAIL() << "no error";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), "bad");
        EXPECT_EQ(error.message(), std::optional<std::string>("it failed"));
        EXPECT_EQ(error.details(), EncodableValue(std::int32_t { 1 }));
    }
    // NotImplemented, a result dropped without an answer and a channel with no handler all end the
    // call with MissingPluginException.
    EXPECT_THROW(invoke("calc", "other"), MissingPluginException);
    EXPECT_THROW(invoke("calc", "forget"), MissingPluginException);
    EXPECT_THROW(invoke("nobody", "double"), MissingPluginException);
}

TEST_F(ChannelTest, HandlersRunFromTheEventLoopNotInsideTheCall)
{
    bool handled = false;
    // The channel object is a temporary, yet its handler stays registered after it is destroyed,
    // as the call below relies on.
    MethodChannel(m_messenger, "later").SetMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        handled = true;
        r->Success();
    });
    // The task exists before the handler has run; the handler runs only once awaitTask lets the
    // event loop turn.
    auto task = AppMethodChannel("later").invokeMethod("x");
    EXPECT_FALSE(handled);
    awaitTask(std::move(task), "the call of x");
    EXPECT_TRUE(handled);
}

// A plug-in side stream that keeps its sink and counts listen and cancel.
struct Stream {
    // Held from listen until cancel; the tests use it to send events and check whether the stream
    // is open.
    std::unique_ptr<EventSink> sink;
    int listens = 0;
    int cancels = 0;
    // When set, listen answers with a "denied" error and keeps no sink.
    bool refuse = false;

    void attach(BinaryMessenger* messenger, const std::string& name)
    {
        // The handlers capture this, so the Stream must outlive any listen or cancel on the
        // channel.
        EventChannel(messenger, name)
            .SetStreamHandler(std::make_unique<StreamHandlerFunctions>(
                [this](
                    const EncodableValue&, std::unique_ptr<EventSink> events) -> std::unique_ptr<StreamHandlerError> {
                    ++listens;
                    if (refuse) {
                        return std::make_unique<StreamHandlerError>(
                            StreamHandlerError { "denied", std::string("no"), EncodableValue() });
                    }
                    sink = std::move(events);
                    return nullptr;
                },
                [this](const EncodableValue&) -> std::unique_ptr<StreamHandlerError> {
                    ++cancels;
                    sink.reset();
                    return nullptr;
                }));
    }
};

// Two application listeners share one plug-in listen: the plug-in sees one listen, each event
// reaches both listeners, and cancel comes only when the last subscription is gone.
TEST_F(ChannelTest, EventStreamIsSharedByItsListeners)
{
    Stream stream;
    stream.attach(m_messenger, "events");
    std::vector<std::string> received;
    auto first = AppEventChannel("events").listen(
        [&](const EncodableValue& e) { received.push_back("1:" + *e.getIf<std::string>()); });
    auto second = AppEventChannel("events").listen(
        [&](const EncodableValue& e) { received.push_back("2:" + *e.getIf<std::string>()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.sink != nullptr; }, kHangMs));
    EXPECT_EQ(stream.listens, 1);

    stream.sink->Success(EncodableValue("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, kHangMs));
    EXPECT_EQ(received, (std::vector<std::string> { "1:a", "2:a" }));

    // Cancelling one of two subscriptions leaves the plug-in stream open, so cancels stays 0.
    first.cancel();
    stream.sink->Success(EncodableValue("b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, kHangMs));
    EXPECT_EQ(received.back(), "2:b");
    EXPECT_EQ(stream.cancels, 0);

    // Replacing the last subscription with an empty one drops it, which sends the cancel; cancel
    // arrives later, hence the wait.
    second = EventSubscription();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.cancels == 1; }, kHangMs));
    EXPECT_EQ(stream.sink, nullptr);
}

// The first listener cancels the second while the first event is handed out; the second must then
// get neither that event nor any later one.
TEST_F(ChannelTest, ListenersMayLeaveWhileAnEventIsDelivered)
{
    Stream stream;
    stream.attach(m_messenger, "leaving");
    int firstCalls = 0;
    int secondCalls = 0;
    EventSubscription second;
    auto first = AppEventChannel("leaving").listen([&](const EncodableValue&) {
        ++firstCalls;
        second.cancel();
    });
    second = AppEventChannel("leaving").listen([&](const EncodableValue&) { ++secondCalls; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.sink != nullptr; }, kHangMs));
    stream.sink->Success(EncodableValue());
    // Events arrive in order: once the first listener has the next one, the first event has been
    // handed to everyone it was going to reach.
    stream.sink->Success(EncodableValue());
    // Only the first listener is waited on; the second event marks that the first event's delivery
    // has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstCalls == 2; }, kHangMs));
    EXPECT_EQ(secondCalls, 0);
}

// An error and then the end of the stream reach the error and done callbacks in that order, and
// the event callback is not called. A refused listen reaches the error callback with the handler's
// code.
TEST_F(ChannelTest, ErrorsAndTheEndOfAStreamReachTheListener)
{
    Stream stream;
    stream.attach(m_messenger, "failing");
    std::vector<std::string> seen;
    auto subscription = AppEventChannel("failing").listen([&](const EncodableValue&) { seen.push_back("event"); },
        [&](const PlatformException& error) { seen.push_back("error " + error.code()); },
        [&] { seen.push_back("done"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.sink != nullptr; }, kHangMs));
    stream.sink->Error("broken");
    stream.sink->EndOfStream();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, kHangMs));
    EXPECT_EQ(seen, (std::vector<std::string> { "error broken", "done" }));

    Stream refusing;
    refusing.refuse = true;
    refusing.attach(m_messenger, "refusing");
    std::string refusal;
    auto refused
        = AppEventChannel("refusing")
              .listen([](const EncodableValue&) {}, [&](const PlatformException& error) { refusal = error.code(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusal.empty(); }, kHangMs));
    EXPECT_EQ(refusal, "denied");
}

// The old sink and old subscription are kept after their engine is destroyed. A new engine then
// serves a stream with the same name, and nothing from the old pair may reach it or the old
// listener.
TEST(EngineLifetime, SinkOutlivingItsEngineSendsNothing)
{
    Stream stream;
    EventSubscription subscription;
    int orphanEvents = 0;
    {
        auto engine = Engine::Create();
        stream.attach(engine->Messenger(), "orphan");
        subscription = AppEventChannel("orphan").listen([&](const EncodableValue&) { ++orphanEvents; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return stream.sink != nullptr; }, kHangMs));
    }
    // A later engine with a stream of the same name, where anything that leaked would land.
    auto engine = Engine::Create();
    Stream next;
    next.attach(engine->Messenger(), "orphan");
    std::vector<std::string> received;
    auto listener = AppEventChannel("orphan").listen(
        [&](const EncodableValue& event) { received.push_back(*event.getIf<std::string>()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.sink != nullptr; }, kHangMs));

    // Neither the sink nor the subscription may reach any engine.
    stream.sink->Success(EncodableValue("late"));
    // Cancelling the old subscription must not cancel the new engine's stream, so next.cancels
    // stays 0 and next.listens stays 1.
    subscription.cancel();
    next.sink->Success(EncodableValue("fresh"));
    // Deliveries are queued in order: once the fresh event is here, anything sent before it would be too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, kHangMs));
    EXPECT_EQ(received, std::vector<std::string> { "fresh" });
    EXPECT_EQ(orphanEvents, 0);
    EXPECT_EQ(next.listens, 1);
    EXPECT_EQ(next.cancels, 0);
    EXPECT_EQ(stream.cancels, 0);
}

// Registers a top-level window proc delegate that logs its name and returns a fixed answer, and
// unregisters it by the stored id on destruction. The log vector must outlive the plug-in.
struct CountingPlugin : Plugin {
    CountingPlugin(
        PluginRegistrar* registrar, std::optional<LRESULT> answer, std::vector<std::string>& log, std::string name)
        : m_registrar(registrar)
    {
        m_id = registrar->RegisterTopLevelWindowProcDelegate([answer, &log, name](HWND, UINT, WPARAM, LPARAM) {
            log.push_back(name);
            return answer;
        });
    }
    ~CountingPlugin() override { m_registrar->UnregisterTopLevelWindowProcDelegate(m_id); }
    PluginRegistrar* m_registrar;
    int m_id;
};

// A plug-in name always maps to the same registrar. Delegates run in registration order until one
// returns a value: first returns nothing, second answers 7, so third is never called.
TEST(Registrars, DelegatesRunInOrderUntilOneAnswers)
{
    auto engine = Engine::Create();
    auto* first = engine->GetRegistrarForPlugin("First");
    EXPECT_EQ(engine->GetRegistrarForPlugin("First"), first);
    auto* second = engine->GetRegistrarForPlugin("Second");
    auto* third = engine->GetRegistrarForPlugin("Third");
    std::vector<std::string> log;
    first->AddPlugin(std::make_unique<CountingPlugin>(first, std::nullopt, log, "first"));
    second->AddPlugin(std::make_unique<CountingPlugin>(second, LRESULT { 7 }, log, "second"));
    third->AddPlugin(std::make_unique<CountingPlugin>(third, LRESULT { 9 }, log, "third"));

    EXPECT_EQ(engine->ProcessTopLevelMessage(nullptr, WM_SIZE, 0, 0), std::optional<LRESULT>(7));
    EXPECT_EQ(log, (std::vector<std::string> { "first", "second" }));

    // Destroying the engine destroys the plug-ins, which unregister from live registrars.
    engine.reset();
}

// Records each state it receives; when removeOnCall is set, it removes that observer from inside
// its own callback.
struct Observer : AppLifecycleObserver {
    std::vector<AppLifecycleState> seen;
    AppLifecycleObserver* removeOnCall = nullptr;
    void didChangeAppLifecycleState(AppLifecycleState state) override
    {
        seen.push_back(state);
        if (removeOnCall != nullptr) {
            AppLifecycle::instance().removeObserver(removeOnCall);
        }
    }
};

// AppLifecycle is a process-wide instance, so both observers are removed before they go out of
// scope. The repeated paused reaches the second observer only once, and the stored state is still
// paused.
TEST(Lifecycle, FedChangesReachObserversOnce)
{
    auto& lifecycle = AppLifecycle::instance();
    Observer first;
    Observer second;
    first.removeOnCall = &first;
    lifecycle.addObserver(&first);
    lifecycle.addObserver(&second);

    lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::paused);
    lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::paused);
    EXPECT_EQ(lifecycle.state(), AppLifecycleState::paused);
    // The first removed itself in its first call; the second saw each change once.
    EXPECT_EQ(first.seen, std::vector<AppLifecycleState> { AppLifecycleState::inactive });
    EXPECT_EQ(second.seen, (std::vector<AppLifecycleState> { AppLifecycleState::inactive, AppLifecycleState::paused }));
    lifecycle.removeObserver(&second);
    // Both observers are gone by now, so this change reaches neither of them.
    lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::resumed);
}

} // namespace
