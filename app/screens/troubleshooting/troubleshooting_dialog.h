#pragma once

#include "app/screens/troubleshooting/troubleshooting_state.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace vandrel::screens {

// Which of the services the application depends on answer from this computer: one row per
// service kind, probed in turn, with Retry once the scan has ended. Modal; a tap outside and the
// back action do not close it, the close button does and aborts the probe in flight.
class TroubleshootingDialog : public QWidget {
    Q_OBJECT
public:
    explicit TroubleshootingDialog(std::shared_ptr<TroubleshootingState> state);
    ~TroubleshootingDialog() override;

    // A fresh dialog over the context's navigator; completes once it has been closed.
    static QCoro::Task<> show(QWidget* context);

    TroubleshootingState& state() { return *m_state; }
    void closePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QWidget* icon = nullptr;
        QLabel* name = nullptr;
    };
    void refresh();

    std::shared_ptr<TroubleshootingState> m_state;
    QMap<services::VandrelApi, Row> m_rows;
    QPushButton* m_retry = nullptr;
    bool m_closing = false;
};

} // namespace vandrel::screens
