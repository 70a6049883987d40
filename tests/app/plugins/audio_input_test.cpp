/*
 * Checks the audio input manager's channel calls against a plug-in side that the fixture plays.
 * Each test sets an answer or a failure, calls a manager method through awaitTask, and then
 * inspects both the decoded result and the calls the handler recorded. An answer of the wrong
 * shape must raise UnexpectedAnswerError, and an error reply must surface as a PlatformException.
 */
#include "app/plugins/audio_input/audio_input_manager.h"
#include "platform/engine/app/platform_exception.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "tests/support/invoke_helper.h"

#include <gtest/gtest.h>

using namespace vandrel;
using namespace vandrel::app_plugins;
using engine::EncodableList;
using engine::EncodableValue;
using test_support::awaitTask;

namespace {

class AudioInputTest : public ::testing::Test {
protected:
    // The plug-in answers with whatever the test sets.
    void SetUp() override
    {
        // The handler is registered on the fixture's engine before any test body runs. It records
        // each call before replying, so m_calls.back() is the call the test just made.
        engine::MethodChannel(m_engine->Messenger(), AudioInputManager::kChannel)
            .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                m_calls.push_back(call);
                if (m_fail) {
                    result->Error("unavailable");
                } else {
                    result->Success(m_answer);
                }
            });
    }

    std::unique_ptr<engine::Engine> m_engine = engine::Engine::Create();
    std::vector<engine::MethodCall> m_calls;
    EncodableValue m_answer;
    // Once set, every later call gets an error reply instead of m_answer, and it stays set for the
    // rest of the test.
    bool m_fail = false;
};

TEST_F(AudioInputTest, CurrentInputIsTheAnswersNameAndType)
{
    // A two-element list of strings is the accepted shape, name first and type second, and
    // toString renders it as in the expectation below.
    m_answer = EncodableValue(EncodableList { EncodableValue("Built-in Microphone"), EncodableValue("microphone") });
    const auto input = awaitTask(AudioInputManager::getCurrentInput(), "getCurrentInput");
    EXPECT_EQ(input.toString(), QStringLiteral("name:Built-in Microphone,_type:microphone"));
    EXPECT_EQ(m_calls.back().method, "getCurrentInput");

    // Three malformed answers: a list with only one element, a bare string, and a list whose
    // second element is an integer instead of a string. Each must be rejected by its type, not
    // passed on.
    for (const auto& wrong : { EncodableValue(EncodableList { EncodableValue("only a name") }), EncodableValue("text"),
             EncodableValue(EncodableList { EncodableValue("name"), EncodableValue(std::int32_t { 1 }) }) }) {
        m_answer = wrong;
        EXPECT_THROW(awaitTask(AudioInputManager::getCurrentInput(), "getCurrentInput"), UnexpectedAnswerError);
    }
    m_fail = true;
    // An error reply from the plug-in side is not turned into UnexpectedAnswerError; it surfaces
    // as the platform's own exception.
    EXPECT_THROW(awaitTask(AudioInputManager::getCurrentInput(), "getCurrentInput"), engine::PlatformException);
}

TEST_F(AudioInputTest, ChangeToTypeSendsTheTypeAndAnswersTheBool)
{
    m_answer = EncodableValue(true);
    EXPECT_TRUE(awaitTask(AudioInputManager::changeToType(QStringLiteral("bluetooth")), "changeToType"));
    EXPECT_EQ(m_calls.back().method, "changeToType");
    // The requested type is expected in the call's argument map under the key input_type.
    EXPECT_EQ(*m_calls.back().arguments.find(EncodableValue("input_type")), EncodableValue("bluetooth"));
    // An integer where a bool is expected is rejected rather than read as true.
    m_answer = EncodableValue(std::int32_t { 1 });
    EXPECT_THROW(
        awaitTask(AudioInputManager::changeToType(QStringLiteral("x")), "changeToType"), UnexpectedAnswerError);
}

} // namespace
