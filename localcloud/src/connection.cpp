/*
 * Finds a request's socket among the process's open descriptors by its local and remote ports, and
 * shuts it down without closing the descriptor.
 */
#include "connection.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace localcloud {

namespace {

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    // Other address families have no port, and -1 matches no real port.
    return -1;
}

} // namespace

void shutDownConnection(int localPort, int remotePort)
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        // Skips the standard streams and the listing's own descriptor; the names . and .. parse as
        // 0.
        if (fd <= 2 || fd == dirfd(folder)) {
            continue;
        }
        sockaddr_storage local {};
        sockaddr_storage peer {};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        // Fails for descriptors that are not connected sockets, which are passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            shutdown(fd, SHUT_RDWR);
            // Addresses are not compared; the first descriptor with both ports is shut down.
            break;
        }
    }
    closedir(folder);
}

} // namespace localcloud
