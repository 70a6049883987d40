#pragma once

#include "app/plugins/audio_input/audio_input.h"

#include <QCoroTask>

#include <stdexcept>

namespace vandrel::app_plugins {

// The plug-in answered something else than the call's contract says.
class UnexpectedAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The audio input of the recorder, over the audio plug-in's method channel "audio_input". Errors of
// the channel reach the caller as they are.
class AudioInputManager {
public:
    static constexpr char kChannel[] = "audio_input";

    // Throws UnexpectedAnswerError unless the answer is a list whose first two items are texts.
    static QCoro::Task<AudioInput> getCurrentInput();
    // Throws UnexpectedAnswerError unless the answer is a bool.
    static QCoro::Task<bool> changeToType(QString type);
};

} // namespace vandrel::app_plugins
