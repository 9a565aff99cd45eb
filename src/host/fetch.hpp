// One HTTPS GET with libcurl against the system's certificate store: the time bound
// covers the whole request, the body is kept in memory up to a limit, and the transfer
// stops when asked to.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace kvilta::fetch {

struct Request {
    std::string url;  // https only, redirects too
    std::string accept;
    std::chrono::milliseconds timeout;
    std::size_t max_body;
    std::string ca_file;  // empty: the system's store
    const std::atomic<bool>* stop = nullptr;
};

struct Response {
    enum class Outcome { Done, Failed, Stopped } outcome = Outcome::Failed;
    long status = 0;
    std::string body;
    std::string error;  // Russian, when failed
};

// Once per process, before the first request from any thread.
void init();

Response get(const Request& request);

}  // namespace kvilta::fetch
