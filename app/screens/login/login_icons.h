#pragma once

#include <QColor>
#include <QPixmap>

namespace vandrel::screens::login_icons {

// The password toggle: an open eye while the password shows, crossed out while it is masked.
QPixmap eye(int size, const QColor& color, bool crossedOut);

} // namespace vandrel::screens::login_icons
