// One HTTPS GET through the update service's fetch, for its test under wine (test-fetch):
//   fetch_probe.exe URL CA_FILE MAX_BODY
// prints "STATUS BODY", or the failure's description; CA_FILE "-" is the system's store.
#include <cstdio>
#include <string>

#include "host/fetch.hpp"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string ca = argv[2];
    const kvilta::fetch::Response response = kvilta::fetch::get({
        .url = argv[1],
        .accept = "text/plain",
        .timeout = std::chrono::seconds(20),
        .max_body = std::stoul(argv[3]),
        .ca_file = ca == "-" ? "" : ca,
    });
    const std::string out = response.outcome == kvilta::fetch::Response::Outcome::Done
                                ? std::to_string(response.status) + " " + response.body
                                : response.error;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
