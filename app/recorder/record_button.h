#pragma once

#include "app/recorder/record_status.h"

#include <QAbstractButton>

namespace vandrel::recorder {

// The record control: a red disc in a white ring while not recording (grey in a dim ring when
// disabled), a red pause sign on black while recording.
class RecordButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecordButton(QWidget* parent = nullptr);

    void setStatus(RecordStatus status);
    RecordStatus status() const { return m_status; }
    QSize sizeHint() const override { return { 72, 72 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RecordStatus m_status = RecordStatus::stop;
};

} // namespace vandrel::recorder
