#pragma once

#include <QString>

#include <chrono>

namespace vandrel::services {

class TimeExpression {
public:
    // "mm:ss" of the whole minutes (not wrapped at 60) and the remaining whole seconds.
    static QString toStringMinuteSecond(std::chrono::milliseconds duration);
};

} // namespace vandrel::services
