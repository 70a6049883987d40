#pragma once

#include "platform/plugins/keep_awake/keep_awake.h"

#include <QObject>

#include <optional>

namespace vandrel::platform {

// Inhibits the desktop's screen saver over the session bus. Best effort: without a session bus or
// a screen-saver service nothing happens.
class DBusKeepAwake : public QObject, public KeepAwake {
    Q_OBJECT
public:
    void enable(bool enabled) override;

private:
    std::optional<uint> m_cookie;
    bool m_wanted = false;
};

} // namespace vandrel::platform
