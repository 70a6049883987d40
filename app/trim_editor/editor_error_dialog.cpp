/*
 * Covers its parent page with a dimmed layer and centres an alert box on it. The constructor shows
 * and focuses the dialog, so callers only create it. Confirming, or clicking outside the box, goes
 * through close(), which hides the dialog, emits closed and then schedules deletion. An event
 * filter on the parent keeps the layer the parent's size.
 */
#include "app/trim_editor/editor_error_dialog.h"

#include "app/trim_editor/localized.h"
#include "app/views/common/alert_box.h"
#include "app/views/common/app_colors.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::trim_editor {

EditorErrorDialog::EditorErrorDialog(const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editor_error_dialog"));
    auto* box = new screens::AlertBox(this);
    m_box = box;
    box->setFixedWidth(360);
    auto* title = box->setTitle(Localized::string(QStringLiteral("Editor_Error")) + QLatin1Char('!'),
        QStringLiteral("editor_error_dialog__title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    box->setMessage(message, QStringLiteral("editor_error_dialog__message"));
    auto* confirm = box->addButton(Localized::string(QStringLiteral("Editor_Confirm")), screens::colors::blue(), true,
        QStringLiteral("editor_error_dialog__confirm_button"));
    box->finishActions();
    connect(confirm, &QPushButton::clicked, this, &EditorErrorDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    if (parent != nullptr) {
        // Only with a parent does the layer cover a page and follow its resizes.
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // Raising puts the layer above siblings that were created before it.
    raise();
    show();
    confirm->setFocus();
}

void EditorErrorDialog::close()
{
    hide();
    emit closed();
    // Deletion is deferred because close runs inside this widget's own click or mouse handlers.
    deleteLater();
}

void EditorErrorDialog::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x40));
}

void EditorErrorDialog::mousePressEvent(QMouseEvent* event)
{
    // The box is a direct child, so its geometry and the click share this widget's coordinates.
    // Clicks on the dimmed area close the dialog.
    if (!m_box->geometry().contains(event->position().toPoint())) {
        close();
    }
}

bool EditorErrorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only the parent's resizes are handled; every event still passes on.
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vandrel::trim_editor
