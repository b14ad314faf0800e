#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

// A socket bound to a path makes a file by that name.
int form_bind(const char* name) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, name, sizeof a.sun_path - 1);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);  // want: socket
    return ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);  // want: bind
}
