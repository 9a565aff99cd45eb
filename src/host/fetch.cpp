/*
 * Performs a blocking HTTPS GET through libcurl and hands back either the whole body or an error
 * text. get() builds a new handle per call, and during the transfer curl calls on_body and
 * on_progress with the same Transfer, which lives on get()'s stack. One collects the body up to
 * the size limit, the other polls the caller's stop flag. Afterwards get() sorts the result into
 * stopped, too large, failed or done.
 */
#include "host/fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kvilta::fetch {

namespace {

struct Transfer {
    const Request& request;
    std::string body;
    // Curl reports a refusal by on_body as a plain write error, so this flag is what lets get()
    // name the real cause.
    bool too_big = false;
};

std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    // Tested before appending, so the body never exceeds the limit: with max_body 1000 and 900
    // bytes held, a chunk of 100 fits and one of 101 ends the transfer.
    if (transfer.body.size() + size > transfer.request.max_body) {
        transfer.too_big = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, size);
    return size;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& request = static_cast<Transfer*>(user)->request;
    // Nonzero makes curl abort with CURLE_ABORTED_BY_CALLBACK; with a null stop the transfer
    // cannot be cancelled.
    return request.stop && request.stop->load() ? 1 : 0;
}

std::string describe(CURLcode code, const char* detail, const Request& request) {
    std::string text;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            text = "не найден адрес сервера";
            break;
        case CURLE_COULDNT_CONNECT:
            text = "нет соединения с сервером";
            break;
        case CURLE_OPERATION_TIMEDOUT: {
            const auto ms = request.timeout.count();
            // Whole seconds are shown as such: 45000 gives "45 с", 1500 gives "1500 мс".
            text = "сервер не ответил за " +
                   (ms % 1000 == 0 ? std::to_string(ms / 1000) + " с" : std::to_string(ms) + " мс");
            break;
        }
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            text = "не удалось установить защищённое соединение";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            text = "адрес не HTTPS";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            text = "слишком много перенаправлений";
            break;
        default:
            text = "ошибка сети";
            break;
    }
    text += " (";
    text += *detail ? detail : curl_easy_strerror(code);
    text += ")";
    return text;
}

}  // namespace

void init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Response get(const Request& request) {
    init();
    Response response;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.error = "не удалось подготовить запрос";
        return response;
    }
    Transfer transfer{request, {}};
    char detail[CURL_ERROR_SIZE] = "";
    const std::string accept = "Accept: " + request.accept;
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, accept.c_str()), curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to HTTPS too; one to plain HTTP fails the request.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    // Curl keeps only the pointer, so the list must outlive the transfer.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Kvilta");
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);  // a stopped transfer does not wait for name resolution
    // Rejects a declared length over the limit early; on_body covers responses that declare none.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Without this curl never calls on_progress, and the stop flag would go unread.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
#ifdef _WIN32
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    if (!request.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, request.ca_file.c_str());

    const CURLcode code = curl_easy_perform(handle);
    // An HTTP error such as 404 still ends as Done, so callers must check status.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.outcome = Response::Outcome::Stopped;
    } else if (transfer.too_big || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "ответ больше " + std::to_string(request.max_body / 1024) + " КиБ";
    } else if (code != CURLE_OK) {
        response.error = describe(code, detail, request);
    } else {
        response.outcome = Response::Outcome::Done;
        // Moved only on success, so a partial body is never returned.
        response.body = std::move(transfer.body);
    }
    return response;
}

}  // namespace kvilta::fetch
