// Stands for the program killed at once after an awaited change: what the await promised must
// already be in the file. Usage: store_then_kill_child <store file>
#include "app/services/storage/aes_cipher.h"
#include "app/services/storage/secure_local_storage.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <csignal>

using namespace vandrel::services;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        return 2;
    }
    SecureLocalStorage store(
        AesCipher("0123456789abcdef0123456789ABCDEF", QByteArray(16, '\x07')), QString::fromLocal8Bit(argv[1]));
    // Large enough that writing it takes a while after the change is made.
    QStringList list;
    for (int i = 0; i < 4000; ++i) {
        list << QStringLiteral("element %1 of a list that takes its time to reach the disk").arg(i);
    }
    if (!QCoro::waitFor(store.setStringList(QStringLiteral("list"), list))) {
        return 3;
    }
    list.last() = QStringLiteral("changed");
    if (!QCoro::waitFor(store.setStringList(QStringLiteral("list"), list))) {
        return 3;
    }
    std::raise(SIGKILL);
    return 4;
}
