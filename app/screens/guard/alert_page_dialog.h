#pragma once

#include "app/screens/guard/guard_page.h"
#include "platform/engine/navigation/route_options.h"

#include <functional>

class QPushButton;

namespace vandrel::screens {

// A full-screen one-button alert with the IP page's look. The caller pushes it (with
// routeOptions(), which refuse the back action) and its callback decides what follows: the page
// never closes by itself.
class AlertPageDialog : public GuardPage {
    Q_OBJECT
public:
    AlertPageDialog(const QString& title, const QString& message, const QString& buttonTitle,
        std::function<void()> onConfirm, QWidget* parent = nullptr);

    static engine::RouteOptions routeOptions();
    QPushButton* confirmButton() const { return m_button; }

private:
    void refresh();

    QPushButton* m_button = nullptr;
};

} // namespace vandrel::screens
