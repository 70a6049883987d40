/*
 * Builds a new home page for the caller to show.
 */
#include "app/screens/login/home_route.h"

#include "app/screens/home/home_page.h"

namespace vandrel::screens {

QWidget* createHomePage()
{
    return new HomePage;
}

} // namespace vandrel::screens
