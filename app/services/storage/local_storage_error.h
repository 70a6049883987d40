#pragma once

#include <stdexcept>

namespace vandrel::services {

// A stored value of another kind than the one asked for (a text read as a boolean, say).
class LocalStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vandrel::services
