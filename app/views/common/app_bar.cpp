/*
 * Builds a 56 pixel top bar on a one-row grid: the title spans all three columns, and the back
 * button sits over its left end. A click on the button is passed on as backPressed.
 */
#include "app/views/common/app_bar.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/icons.h"
#include "app/views/common/page_icons.h"
#include "app/views/common/semantics.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace vandrel::screens {

AppBar::AppBar(const QString& backLabel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("app_bar"));
    setFixedHeight(56);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_back = new QToolButton(this);
    setSemanticsLabel(m_back, backLabel);
    m_back->setIcon(icons::chevronLeft(28, colors::black()));
    m_back->setIconSize(QSize(28, 28));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("app_bar__title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    // The title spans the whole bar so it stays centred on the page, whatever the button's width.
    layout->addWidget(m_title, 0, 0, 1, 3);
    layout->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The middle column takes all the spare width, so the outer columns keep their minimum widths.
    layout->setColumnStretch(1, 1);
    // The title was created after the button and would otherwise lie above it and take its clicks.
    m_back->raise();
    connect(m_back, &QToolButton::clicked, this, &AppBar::backPressed);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

} // namespace vandrel::screens
