#pragma once

#include "platform/engine/binary_messenger.h"
#include "platform/engine/encodable_value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vandrel::engine {

// Where a plug-in sends the events of a stream that the application listens to.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void Success(const EncodableValue& event = EncodableValue()) = 0;
    virtual void Error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
        const EncodableValue& details = EncodableValue())
        = 0;
    virtual void EndOfStream() = 0;
};

struct StreamHandlerError {
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
};

// Called when the application starts and stops listening. A non-null answer is the error that the
// application's listen or cancel receives.
class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    virtual std::unique_ptr<StreamHandlerError> OnListen(
        const EncodableValue& arguments, std::unique_ptr<EventSink> events)
        = 0;
    virtual std::unique_ptr<StreamHandlerError> OnCancel(const EncodableValue& arguments) = 0;
};

// A StreamHandler from two functions.
class StreamHandlerFunctions : public StreamHandler {
public:
    using ListenFunction
        = std::function<std::unique_ptr<StreamHandlerError>(const EncodableValue&, std::unique_ptr<EventSink>)>;
    using CancelFunction = std::function<std::unique_ptr<StreamHandlerError>(const EncodableValue&)>;

    StreamHandlerFunctions(ListenFunction onListen, CancelFunction onCancel)
        : m_onListen(std::move(onListen))
        , m_onCancel(std::move(onCancel))
    {
    }

    std::unique_ptr<StreamHandlerError> OnListen(
        const EncodableValue& arguments, std::unique_ptr<EventSink> events) override
    {
        return m_onListen ? m_onListen(arguments, std::move(events)) : nullptr;
    }
    std::unique_ptr<StreamHandlerError> OnCancel(const EncodableValue& arguments) override
    {
        return m_onCancel ? m_onCancel(arguments) : nullptr;
    }

private:
    ListenFunction m_onListen;
    CancelFunction m_onCancel;
};

// The plug-in side of a named event channel with the standard method codec: the application sends
// the calls "listen" and "cancel"; events travel as success or error envelopes, the end of the
// stream as an empty message.
class EventChannel {
public:
    EventChannel(BinaryMessenger* messenger, std::string name);

    // A null handler removes it.
    void SetStreamHandler(std::unique_ptr<StreamHandler> handler);

private:
    BinaryMessenger* m_messenger;
    std::string m_name;
};

} // namespace vandrel::engine
