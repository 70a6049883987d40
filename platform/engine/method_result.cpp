/*
 * Encodes each answer with the standard method codec and passes it to the reply only once. An
 * empty answer means "not implemented".
 */
#include "platform/engine/method_result.h"

#include "platform/engine/standard_codec.h"

namespace vandrel::engine {

MethodResult::MethodResult(BinaryReply reply)
    : m_reply(std::move(reply))
{
}

MethodResult::~MethodResult()
{
    if (m_reply) {
        NotImplemented();
    }
}

void MethodResult::Success(const EncodableValue& result)
{
    const auto envelope = StandardMethodCodec::EncodeSuccessEnvelope(result);
    answer(envelope.data(), envelope.size());
}

void MethodResult::Error(
    const std::string& code, const std::optional<std::string>& message, const EncodableValue& details)
{
    const auto envelope = StandardMethodCodec::EncodeErrorEnvelope(MethodError { code, message, details });
    answer(envelope.data(), envelope.size());
}

void MethodResult::NotImplemented()
{
    answer(nullptr, 0);
}

void MethodResult::answer(const std::uint8_t* data, std::size_t size)
{
    // One answer only; later ones are ignored.
    if (!m_reply) {
        return;
    }
    auto reply = std::move(m_reply);
    // A moved-from function is left valid but unspecified, so it is cleared explicitly. Clearing
    // it before the call also makes an answer given from within the reply a no-op.
    m_reply = nullptr;
    reply(data, size);
}

} // namespace vandrel::engine
