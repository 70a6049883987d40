/*
 * Gives a player an output on the default audio device, parented to the player, and returns null
 * without attaching anything when there is no device.
 */
#include "app/views/common/player_audio_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace vandrel::screens {

QAudioOutput* attachAudioOutput(QMediaPlayer* player)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return nullptr;
    }
    auto* output = new QAudioOutput(device, player);
    player->setAudioOutput(output);
    return output;
}

} // namespace vandrel::screens
