// Stands for the program changing a long upload queue again and again, so that a kill lands while
// the store is writing it: each change is announced on standard output ("writing N") once the store
// has been handed the new content. Usage: queue_churn_child <store file>
#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace vandrel::services;

namespace {

QCoro::Task<void> churn(PermanentTaskRepository& queue)
{
    co_await queue.initialize();
    if (queue.tasks().isEmpty()) {
        std::fprintf(stderr, "no stored queue\n");
        QCoreApplication::exit(3);
        co_return;
    }
    for (int n = 1;; ++n) {
        const auto& task = queue.tasks().at(n % queue.tasks().size());
        auto change = queue.updateVideoDuration(task->id, n);
        std::printf("writing %d\n", n);
        std::fflush(stdout);
        co_await std::move(change);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: queue_churn_child <store file>\n");
        return 2;
    }
    PermanentTaskRepository queue(std::make_shared<SecureLocalStorage>(
        AesCipher("0123456789abcdef0123456789ABCDEF", QByteArray(16, '\x07')), QString::fromLocal8Bit(argv[1])));
    std::optional<QCoro::Task<void>> running;
    QTimer::singleShot(0, [&] { running.emplace(churn(queue)); });
    return application.exec();
}
