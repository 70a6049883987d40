/*
 * Forces a page to fill its own background, setting the palette's window colour to white and its
 * text colour to black.
 */
#include "app/views/common/page_background.h"

#include "app/views/common/app_colors.h"

#include <QPalette>
#include <QWidget>

namespace vandrel::screens {

void paintPageBackground(QWidget* page)
{
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, colors::white());
    palette.setColor(QPalette::WindowText, colors::black());
    page->setPalette(palette);
}

} // namespace vandrel::screens
