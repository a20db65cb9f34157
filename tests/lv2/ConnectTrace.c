/* Preloaded into a process under test: writes every connect() it makes to
   the file named by MRV_CONNECT_TRACE, one line each ("unix <path>",
   "unix @<abstract name>", "inet <address>:<port>"), then connects. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

/* connect() here stands in front of the C library's: it hands the address to record(), which
   formats one line and appends it to the trace, then passes the call on with its arguments
   unchanged. Only the pointer to the next connect is kept between calls. */
typedef int (*ConnectFunction)(int, const struct sockaddr*, socklen_t);

static void record(const struct sockaddr* address, socklen_t length)
{
    const char* file = getenv("MRV_CONNECT_TRACE");
    if (file == NULL || address == NULL)
        return;
    char line[256];
    line[0] = '\0';
    /* An address that ends before sun_path has no name and leaves the line empty; the check also
       keeps the subtraction below from wrapping. */
    if (address->sa_family == AF_UNIX && length > offsetof(struct sockaddr_un, sun_path))
    {
        const struct sockaddr_un* un = (const struct sockaddr_un*) address;
        const size_t size = length - offsetof(struct sockaddr_un, sun_path);
        /* An abstract name starts with a zero byte and needs no terminator, so its end comes from
           the length: a size of 5 prints at most 4 characters after the "@". */
        if (size > 0 && un->sun_path[0] == '\0')
            snprintf(line, sizeof line, "unix @%.*s\n", (int) (size - 1), un->sun_path + 1);
        else
            snprintf(line, sizeof line, "unix %.*s\n", (int) strnlen(un->sun_path, size), un->sun_path);
    }
    else if (address->sa_family == AF_INET)
    {
        const struct sockaddr_in* in = (const struct sockaddr_in*) address;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        snprintf(line, sizeof line, "inet %s:%d\n", text, ntohs(in->sin_port));
    }
    else if (address->sa_family == AF_INET6)
    {
        const struct sockaddr_in6* in = (const struct sockaddr_in6*) address;
        char text[INET6_ADDRSTRLEN];
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        snprintf(line, sizeof line, "inet %s:%d\n", text, ntohs(in->sin6_port));
    }
    /* Other address families leave no record. */
    if (line[0] == '\0')
        return;
    /* O_APPEND puts each line at the file's current end, so processes sharing the trace do not
       overwrite each other. */
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = write(fd, line, strlen(line));
    (void) written;
    close(fd);
}

__attribute__((visibility("default"))) int connect(int socket, const struct sockaddr* address, socklen_t length)
{
    static ConnectFunction next = NULL;
    /* RTLD_NEXT finds the definition after this library's; a plain call to connect would recurse. */
    if (next == NULL)
        next = (ConnectFunction) dlsym(RTLD_NEXT, "connect");
    /* Recorded before the attempt, so refused connections are traced too. */
    record(address, length);
    return next(socket, address, length);
}
