#pragma once

class QAudioOutput;
class QMediaPlayer;

namespace vandrel::screens {

// The one way a player of this program gets its sound: an output on the machine's default audio
// device, owned by `player`, or none at all where the machine has no audio device. Qt's FFmpeg
// backend renders to whatever output it is given, and with no device behind it its audio thread
// crashes the whole program; without an output the player shows the picture and keeps its clock.
QAudioOutput* attachAudioOutput(QMediaPlayer* player);

} // namespace vandrel::screens
