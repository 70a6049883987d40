#pragma once

#include "app/services/model/update_progress.h"

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vandrel::screens {

// The look of the update progress dialog for one state; the dialog feeds it every change.
class UpdateProgressBox : public QWidget {
    Q_OBJECT
public:
    explicit UpdateProgressBox(QWidget* parent = nullptr);

    void showProgress(const services::UpdateProgress& progress);

    std::function<void()> onRetry;
    std::function<void(const QString& url)> onOpenUrl;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(const services::UpdateProgress& progress);

    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_message = nullptr;
    QProgressBar* m_bar = nullptr;
    std::optional<services::UpdateStatus> m_shown;
};

} // namespace vandrel::screens
