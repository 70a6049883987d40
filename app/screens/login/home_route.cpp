#include "app/screens/login/home_route.h"

#include <QLabel>

namespace vandrel::screens {

QWidget* createHomePage()
{
    // Temporary: stands in for the home page until it lands; swap this body for `new HomePage`.
    auto* page = new QLabel(QStringLiteral("Vandrel Capture: signed in"));
    page->setObjectName(QStringLiteral("home_page"));
    page->setAlignment(Qt::AlignCenter);
    return page;
}

} // namespace vandrel::screens
