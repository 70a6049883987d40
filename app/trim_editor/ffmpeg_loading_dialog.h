#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace vandrel::trim_editor {

// The processing dialog over the page body while FFmpeg runs: a dim layer, a spinner, the frame
// FFmpeg has reached and a button that cancels the run. The app bar above stays usable.
class FFMPEGLoadingDialog : public QWidget {
    Q_OBJECT
public:
    FFMPEGLoadingDialog(std::function<void()> onCancel, QWidget* parent = nullptr);

    void setFrameNumber(qint64 frame);
    // Texts in the editor's current language.
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_frames = nullptr;
    QWidget* m_spinner = nullptr;
    QPushButton* m_cancel = nullptr;
    qint64 m_frame = 0;
    int m_timer = 0;
    int m_angle = 0;
};

} // namespace vandrel::trim_editor
