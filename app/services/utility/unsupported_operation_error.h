#pragma once

#include <stdexcept>

namespace vandrel::services {

// An operation that this implementation or this build's region does not offer.
class UnsupportedOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace vandrel::services
