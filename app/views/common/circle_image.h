#pragma once

#include <QPixmap>

namespace vandrel::screens {

// The picture cut to a circle of the given diameter (the default user picture when it is null).
QPixmap circleImage(const QPixmap& image, int diameter);

} // namespace vandrel::screens
