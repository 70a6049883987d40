#pragma once

// What ffprobe lists for StreamCopyCut::probeArguments of a long recording, 30 fps H.264 with a
// keyframe every second and 44.1 kHz AAC: about 1,800 video and 2,600 sound packets a minute, as
// many as a camera's. Reading a list this long is what an edit of such a recording waits for.

#include <QByteArray>

namespace vandrel::test_support {

inline QByteArray longProbeListing(int minutes = 40)
{
    QByteArray text;
    const qint64 frames = qint64(minutes) * 60 * 30;
    const qint64 sounds = qint64(minutes) * 60 * 44100 / 1024;
    text.reserve((frames + sounds) * 80);
    for (qint64 frame = 0; frame < frames; ++frame) {
        text += "packet|stream_index=0|pts=" + QByteArray::number(frame * 512)
            + "|dts=" + QByteArray::number(frame * 512 - 1024) + "|size=900|pos=" + QByteArray::number(frame * 1000)
            + (frame % 30 == 0 ? "|flags=K__\n" : "|flags=___\n");
    }
    for (qint64 packet = 0; packet < sounds; ++packet) {
        text += "packet|stream_index=1|pts=" + QByteArray::number(packet * 1024) + "|dts="
            + QByteArray::number(packet * 1024) + "|size=300|pos=" + QByteArray::number(packet * 300) + "|flags=K__\n";
    }
    return text
        + "stream|index=0|codec_name=h264|codec_type=video|time_base=1/15360\n"
          "stream|index=1|codec_name=aac|codec_type=audio|time_base=1/44100\n"
          "format|start_time=0.000000|format_name=mov,mp4,m4a,3gp,3g2,mj2\n";
}

} // namespace vandrel::test_support
