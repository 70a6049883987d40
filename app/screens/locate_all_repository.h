#pragma once

#include "app/services/repository/all_repository.h"

#include <memory>

namespace vandrel::screens {

// The upload queue and the signed-in user's three repositories from the service locator, to be
// initialised or disposed together.
std::shared_ptr<services::AllRepository> locateAllRepository();

} // namespace vandrel::screens
