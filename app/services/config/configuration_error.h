#pragma once

#include <stdexcept>
#include <string>

namespace vandrel::services {

// A configuration value that is missing or malformed; start-up stops with its message.
class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vandrel::services
