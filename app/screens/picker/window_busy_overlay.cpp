/*
 * Covers the application's active window with a translucent child widget holding a centred
 * message. Each show first removes any overlay already up. Dismiss schedules the widget's
 * deletion, and the destructor dismisses.
 */
#include "app/screens/picker/window_busy_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel::screens {

const QString WindowBusyOverlay::kObjectName = QStringLiteral("progress_dialog");

WindowBusyOverlay::~WindowBusyOverlay()
{
    dismiss();
}

void WindowBusyOverlay::show(const QString& message)
{
    // At most one overlay exists at a time: a second show removes the first.
    dismiss();
    QWidget* window = QApplication::activeWindow();
    // With no active window nothing is shown, and a later dismiss finds nothing to remove.
    if (window == nullptr) {
        return;
    }
    auto* overlay = new QWidget(window);
    overlay->setObjectName(kObjectName);
    overlay->setAttribute(Qt::WA_StyledBackground);
    overlay->setStyleSheet(QStringLiteral("#progress_dialog { background: rgba(0, 0, 0, 96); }"));
    auto* layout = new QVBoxLayout(overlay);
    auto* label = new QLabel(message);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(label);
    overlay->setGeometry(window->rect());
    overlay->show();
    overlay->raise();
    m_overlay = overlay;
}

void WindowBusyOverlay::dismiss()
{
    if (m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

} // namespace vandrel::screens
