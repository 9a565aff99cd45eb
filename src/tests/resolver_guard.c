// Preloaded into every program the desktop tests start: a name lookup of any host but the
// loopback one fails at once, and the name is written to $KVILTA_RESOLVER_LOG, so that the
// suite fails when anything tries to reach another host.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int is_loopback(const char* name) {
    if (!name) return 1;  // a lookup of a service alone
    if (strcmp(name, "localhost") == 0 || strcmp(name, "localhost.") == 0) return 1;
    struct in_addr v4;
    struct in6_addr v6;
    if (inet_pton(AF_INET, name, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    if (inet_pton(AF_INET6, name, &v6) == 1) return memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return 0;
}

static void record(const char* name) {
    const char* log = getenv("KVILTA_RESOLVER_LOG");
    if (!log) return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[512];
    const size_t length = strnlen(name, sizeof line - 1);
    memcpy(line, name, length);
    line[length] = '\n';
    (void)!write(fd, line, length + 1);  // one write: lines of several processes never mix
    close(fd);
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result) {
    if (!is_loopback(node)) {
        record(node);
        return EAI_FAIL;
    }
    int (*real)(const char*, const char*, const struct addrinfo*, struct addrinfo**) =
        (int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**))dlsym(RTLD_NEXT, "getaddrinfo");
    return real(node, service, hints, result);
}

struct hostent* gethostbyname(const char* name) {
    if (!is_loopback(name)) {
        record(name);
        h_errno = NO_RECOVERY;
        return NULL;
    }
    struct hostent* (*real)(const char*) = (struct hostent * (*)(const char*)) dlsym(RTLD_NEXT, "gethostbyname");
    return real(name);
}
