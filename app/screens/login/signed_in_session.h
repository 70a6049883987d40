#pragma once

#include "app/services/auth/auth_handler.h"

#include <QCoroTask>

namespace vandrel::services {
class AllRepository;
class TaskRepository;
} // namespace vandrel::services

namespace vandrel::screens {

// What every way of signing in does with its outcome. A successful sign-in is ready for home once
// the user's repositories are loaded and the previous user's queue is gone (true).
QCoro::Task<bool> openSignedInSession(
    services::AuthHandlerSignInResult result, services::AllRepository& repositories, services::TaskRepository& tasks);

// Nothing of an attempt that did not open stays: the repositories are disposed, and a session that
// was signed in is signed out again, so that the next start does not go home without its repositories.
QCoro::Task<> discardSignIn(
    services::AuthHandlerSignInResult result, services::AllRepository& repositories, services::AuthHandler& auth);

} // namespace vandrel::screens
