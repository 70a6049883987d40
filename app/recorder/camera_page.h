#pragma once

#include "app/recorder/recorder_result.h"
#include "platform/engine/app/event_subscription.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vandrel::recorder {

// The recorder's entry: asks for the device to be turned until the display reports a landscape
// orientation, then opens the recording screen and closes with its result. Push it and await a
// RecorderResult: a file, an event log (saving failed), or no value (nothing recorded, or "Back").
class CameraPage : public QWidget {
    Q_OBJECT
public:
    explicit CameraPage(QWidget* parent = nullptr);
    ~CameraPage() override;

    bool isLaunched() const { return m_launched; }

private:
    void onOrientation(bool landscape);
    QCoro::Task<void> launch();
    void retranslate();
    void setLaunchedLook();

    engine::EventSubscription m_orientation;
    bool m_launched = false;
    QWidget* m_hint;
    QLabel* m_rotate;
    QLabel* m_limit;
    QLabel* m_ready;
    QPushButton* m_back;
};

} // namespace vandrel::recorder
