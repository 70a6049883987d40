#include "app/screens/login/signed_in_session.h"

#include "app/services/repository/all_repository.h"
#include "app/services/upload/task_repository.h"

namespace vandrel::screens {

using services::AuthHandlerSignInResult;

QCoro::Task<bool> openSignedInSession(
    AuthHandlerSignInResult result, services::AllRepository& repositories, services::TaskRepository& tasks)
{
    if (result != AuthHandlerSignInResult::success) {
        co_return false;
    }
    bool loaded = false;
    try {
        loaded = co_await repositories.initialize();
    } catch (...) {
        loaded = false;
    }
    if (!loaded) {
        co_return false;
    }
    try {
        co_await tasks.removeAllTask();
    } catch (...) {
        // An entry that cannot be removed now is dropped at the next start.
    }
    co_return true;
}

QCoro::Task<> discardSignIn(
    AuthHandlerSignInResult result, services::AllRepository& repositories, services::AuthHandler& auth)
{
    try {
        co_await repositories.dispose();
        if (result == AuthHandlerSignInResult::success) {
            co_await auth.signOut();
        }
    } catch (...) {
        // The caller's error is what the user needs to see.
    }
}

} // namespace vandrel::screens
