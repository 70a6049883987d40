#pragma once

#include <functional>

class QWidget;

namespace vandrel::timeline_editor {

// The processing dialog over the whole window while FFmpeg cuts: a spinner, the frames processed so
// far and a cancel button. It is an overlay addressed by its tag, so the editor can dismiss it from
// anywhere.
class FFMPEGLoadingDialog {
public:
    static constexpr auto kTag = "ffmpeg_loading_dialog";

    static void show(QWidget* context, std::function<void()> onCancel, int frames = 0);
    static void setFrames(int frames);
    static void dismiss();
    static bool checkExist();
};

} // namespace vandrel::timeline_editor
