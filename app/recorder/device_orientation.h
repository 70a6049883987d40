#pragma once

namespace vandrel::recorder {

// The display's orientation as the recorder sees it.
enum class DeviceOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight, unknown };

} // namespace vandrel::recorder
