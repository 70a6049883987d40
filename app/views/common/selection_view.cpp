/*
 * Builds the setting row as a vertical stack: a small grey title, then a tappable row holding the
 * elided value, an optional 20-pixel icon and a chevron pushed right by a stretch, and finally a
 * one-pixel divider. Only the tappable row carries the caller's semantics label, and a click on it
 * runs the tap callback. value reads the text back from the label.
 */
#include "app/views/common/selection_view.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/elided_label.h"
#include "app/views/common/icons.h"
#include "app/views/common/semantics.h"
#include "app/views/common/tap_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel::screens {

SelectionView::SelectionView(const QString& semanticsLabel, const QString& title, const QString& value,
    const QIcon& icon, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("selection_view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(13);
    titleLabel->setFont(titleFont);
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, colors::grey());
    titleLabel->setPalette(titlePalette);
    titleLabel->setObjectName(QStringLiteral("selection_view__title"));
    layout->addWidget(titleLabel);

    m_row = new TapArea(this);
    setSemanticsLabel(m_row, semanticsLabel);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(6);
    m_value = new ElidedLabel(m_row);
    m_value->setText(value);
    m_value->setObjectName(QStringLiteral("selection_view__value"));
    QFont valueFont = m_value->font();
    valueFont.setPixelSize(18);
    m_value->setFont(valueFont);
    QPalette valuePalette = m_value->palette();
    valuePalette.setColor(QPalette::WindowText, colors::black());
    m_value->setPalette(valuePalette);
    // The value keeps at least one line of its font's height, whatever the label itself asks for.
    m_value->setMinimumHeight(m_value->fontMetrics().height());
    row->addWidget(m_value);
    // A null icon adds no label, so the value sits directly next to the stretch.
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(m_row);
        iconLabel->setObjectName(QStringLiteral("selection_view__icon"));
        iconLabel->setPixmap(icon.pixmap(20, 20));
        row->addWidget(iconLabel);
    }
    // The stretch pushes the chevron to the right edge however long the value is.
    row->addStretch(1);
    auto* chevron = new QLabel(m_row);
    chevron->setObjectName(QStringLiteral("selection_view__chevron"));
    chevron->setPixmap(icons::chevronRight(24, colors::grey()));
    row->addWidget(chevron);
    layout->addWidget(m_row);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("selection_view__divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colors::lightGrey().name()));
    layout->addWidget(divider);

    // The callback is moved into the lambda, and an empty function makes a tap do nothing.
    connect(m_row, &TapArea::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) {
            onTap();
        }
    });
}

QString SelectionView::value() const
{
    return m_value->text();
}

} // namespace vandrel::screens
