#pragma once

class QWidget;

namespace vandrel::screens {

// The page that a sign-in and a restored session end on.
QWidget* createHomePage();

} // namespace vandrel::screens
