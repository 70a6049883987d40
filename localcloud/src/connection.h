#pragma once

namespace localcloud {

// Shuts down the connection of a request (its request.local_port and request.remote_port): the
// client sees it close, a read that waits on it returns at once, and whatever the server writes to it
// afterwards goes nowhere. The server hands handlers no socket, so the connection is found among the
// process's sockets by its two ports.
void shutDownConnection(int localPort, int remotePort);

} // namespace localcloud
