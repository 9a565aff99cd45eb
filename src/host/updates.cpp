/*
 * Runs one update check per start and, at window close, the installation. Service::start() hands
 * State::check() to a background task, which fetches the manifest, compares versions, downloads
 * the package, checks it and puts it into the Pending slot. Service::on_window_event() later
 * empties that slot, repeats check_package() and calls the install effect. Both sides share a
 * State through a shared_ptr; after construction only its locked slot and its atomic `abandoned`
 * flag change. Failures travel as Russian texts in return values and get their prefix just before
 * being reported.
 */
#include "host/updates.hpp"

#include <charconv>
#include <iostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/fetch.hpp"
#include "host/installer.hpp"
#include "host/minisign.hpp"

namespace kvilta::updates {

namespace {

constexpr std::string_view kFetchFailed = "Не удалось получить обновление: ";
constexpr std::string_view kInstallFailed = "Не удалось установить обновление: ";

// Gives at least one part, and empty parts are kept: "1..2" becomes "1", "", "2", which lets
// callers reject it. For the last part `end` is npos and substr() cuts the oversized length. The
// parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Accepts ASCII digits only, so no sign or space, and sets no limit on length; overflow is left to
// the caller.
bool is_number(std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// What is not copied keeps its default: the system's certificates, 1 MiB for the manifest, 256 MiB
// for the package and no on_stored hook.
Settings settings_from(const UpdateSettings& config) {
    Settings settings;
    settings.endpoint = config.endpoint;
    settings.public_key = config.public_key;
    settings.require_signed_version = config.require_signed_version;
    settings.install_mode = config.install_mode;
    settings.timeout = config.timeout;
    settings.platforms = platform::update_platforms();
    return settings;
}

// Cuts the text from the back. "1.4.0-rc.2+build-7" first loses "build-7", then "rc.2" becomes the
// pre-release {"rc", "2"}, and {1, 4, 0} remains as the release.
std::optional<Version> Version::parse(std::string_view text) {
    // Dot-separated identifiers of letters, digits and "-", none empty.
    const auto identifiers = [](std::string_view list) -> std::optional<std::vector<std::string_view>> {
        auto parts = split(list, '.');
        for (const auto part : parts)
            if (part.empty() ||
                part.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") !=
                    std::string_view::npos)
                return std::nullopt;
        return parts;
    };
    Version version;
    // Build metadata must go before the search for "-", since it may contain one: in "1.0+a-b" the
    // dash does not start a pre-release. It is checked, then dropped, so "1.0+" is refused.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        if (!identifiers(text.substr(plus + 1))) return std::nullopt;
        text = text.substr(0, plus);
    }
    // The first dash separates; later ones belong to the identifiers, as in "1.0-a-b" with the
    // single identifier "a-b".
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        const auto pre_release = identifiers(text.substr(dash + 1));
        if (!pre_release) return std::nullopt;
        version.pre_release.assign(pre_release->begin(), pre_release->end());
        text = text.substr(0, dash);
    }
    for (const auto part : split(text, '.')) {
        unsigned long long number = 0;
        // from_chars reports numbers above 2^64 − 1 as out of range, and the whole version is then
        // refused instead of wrapping round. Leading zeros are accepted: "01" is 1.
        if (!is_number(part) || std::from_chars(part.data(), part.data() + part.size(), number).ec != std::errc())
            return std::nullopt;
        version.release.push_back(number);
    }
    return version;
}

// Equality is defined through this operator too, so 1.2 and 1.2.0 are equal although their vectors
// differ.
std::strong_ordering Version::operator<=>(const Version& other) const {
    for (std::size_t i = 0; i < std::max(release.size(), other.release.size()); ++i) {
        const auto a = i < release.size() ? release[i] : 0;
        const auto b = i < other.release.size() ? other.release[i] : 0;
        if (a != b) return a <=> b;
    }
    // Compares two bools, with true the greater: 1.0.0 has no pre-release and so ranks above
    // 1.0.0-rc. Two plain releases come out equal.
    if (pre_release.empty() || other.pre_release.empty()) return pre_release.empty() <=> other.pre_release.empty();
    for (std::size_t i = 0; i < std::min(pre_release.size(), other.pre_release.size()); ++i) {
        const std::string& a = pre_release[i];
        const std::string& b = other.pre_release[i];
        if (a == b) continue;
        // Numeric identifiers have no length limit, so they are compared as text without leading
        // zeros: the longer is greater, and equal lengths compare by digits. "10" beats "9" by
        // length, "007" equals "7", and "0" becomes empty, below any other number.
        if (is_number(a) && is_number(b)) {
            const std::string_view x = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
            const std::string_view y = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
            if (x != y) return x.size() != y.size() ? x.size() <=> y.size() : x.compare(y) <=> 0;
            continue;
        }
        // The operands are swapped on purpose: for a = "1" and b = "beta" this is false <=> true,
        // which is less, so the number ranks below the word.
        if (is_number(a) != is_number(b)) return is_number(b) <=> is_number(a);
        return a.compare(b) <=> 0;
    }
    // All shared identifiers were equal, so the longer list is newer: "rc" comes before "rc.1".
    return pre_release.size() <=> other.pre_release.size();
}

std::variant<Announcement, std::string> read_manifest(std::string_view text,
                                                      const std::vector<std::string>& platforms) {
    using nlohmann::json;
    // The last argument turns exceptions off; a syntax error gives a discarded value, tested next.
    const json manifest = json::parse(text, nullptr, false);
    if (manifest.is_discarded()) return "ответ сервера — не JSON";
    if (!manifest.is_object()) return "в ответе сервера не описание выпуска";
    const auto text_of = [](const json& object, const char* name) -> std::optional<std::string> {
        const auto found = object.find(name);
        if (found == object.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    const auto version = text_of(manifest, "version");
    if (!version) return "в описании выпуска нет версии";
    // check() dereferences Version::parse() of this text without a test of its own and relies on
    // this refusal.
    if (!Version::parse(*version)) return "версия «" + *version + "» не читается";
    // Both fields are optional and may be null, but any other type, such as a number, rejects the
    // whole manifest.
    for (const char* name : {"notes", "pub_date"})
        if (manifest.contains(name) && !manifest[name].is_string() && !manifest[name].is_null())
            return std::string("поле ") + name + " описания выпуска — не текст";

    // Used only in the error text, which names the preferred key even when several were tried.
    const std::string platform = platforms.empty() ? std::string("этой системы") : platforms.front();
    // Points into `manifest` and starts at the top level. Once "platforms" exists, the top-level
    // url and signature are no longer considered, even if no key matches.
    const json* entry = &manifest;
    if (manifest.contains("platforms")) {
        const json& table = manifest["platforms"];
        if (!table.is_object()) return "поле platforms описания выпуска — не объект";
        entry = nullptr;
        // The order of `platforms` decides, not that of the manifest. A key whose value is not an
        // object is passed over, but the first object found ends the search: if it lacks a url or
        // signature, the next key is not tried.
        for (const std::string& key : platforms) {
            if (table.contains(key) && table[key].is_object()) {
                entry = &table[key];
                break;
            }
        }
    }
    const auto url = entry ? text_of(*entry, "url") : std::nullopt;
    const auto signature = entry ? text_of(*entry, "signature") : std::nullopt;
    if (!url || !signature) return "в описании выпуска нет пакета для " + platform;
    return Announcement{*version, *url, *signature};
}

namespace {

// The setting is a whole key file wrapped in Base64, so it is decoded first and then parsed as
// Minisign text.
std::variant<minisign::PublicKey, std::string> load_key(std::string_view base64) {
    const auto file = minisign::decode_base64(base64);
    if (!file) return "встроенный открытый ключ не в Base64";
    auto key = minisign::parse_public_key(*file);
    if (const auto* error = std::get_if<std::string>(&key)) return "встроенный " + *error;
    return std::get<minisign::PublicKey>(key);
}

}  // namespace

// Runs twice per update, after the download and again before installing, and takes all it needs as
// arguments. The version in the signature is looked at only once verify() has accepted the
// signature.
std::optional<std::string> check_package(const Settings& settings, const Announcement& update,
                                         std::string_view package) {
    const auto key = load_key(settings.public_key);
    if (const auto* error = std::get_if<std::string>(&key)) return *error;
    const auto signature_file = minisign::decode_base64(update.signature);
    if (!signature_file) return "подпись пакета не в Base64";
    const auto signature = minisign::parse_signature(*signature_file);
    if (const auto* error = std::get_if<std::string>(&signature)) return *error;
    const auto& parsed = std::get<minisign::Signature>(signature);
    if (auto error = minisign::verify(std::get<minisign::PublicKey>(key), parsed, package)) return error;
    // A valid signature alone does not tie the package to the announcement: a manifest announcing
    // 2.0.0 could carry the correctly signed package of 1.5.0. The versions are compared as text,
    // so "1.2" and "1.2.0" do not match here, although Version treats them as equal.
    if (settings.require_signed_version) {
        const auto signed_version = minisign::signed_version(parsed);
        if (!signed_version) return "в подписи пакета не указана версия";
        if (*signed_version != update.version)
            return "пакет подписан для версии " + *signed_version + ", а объявлена " + update.version;
    }
    return std::nullopt;
}

void Pending::put(Update update) {
    std::lock_guard guard(lock_);
    update_ = std::move(update);
}

// exchange() really empties the slot; moving out of an optional would leave it holding a
// moved-from value. A second call therefore gives nullopt.
std::optional<Update> Pending::take() {
    std::lock_guard guard(lock_);
    return std::exchange(update_, std::nullopt);
}

Effects platform_effects() {
    return {
        .install = platform::install_update,
        .report = [](const std::string& line) { std::cerr << line + "\n"
                                                          << std::flush; },
    };
}

// The background task holds its own shared_ptr to this, so the slot, the settings and the flag
// that `stop` points to stay valid after the Service is gone.
struct Service::State {
    Settings settings;
    std::string running_version;
    Effects effects;
    Pending pending;
    std::atomic<bool> abandoned = false;

    // The check task. Returns a failure's description, or nullopt when there is nothing to
    // report: no update, an update stored, or the task abandoned.
    std::optional<std::string> check() {
        // The running version and the key are tested before any request, so a build with a bad one
        // fails without downloading anything.
        const auto running = Version::parse(running_version);
        if (!running) return "версия программы «" + running_version + "» не читается";
        if (const auto key = load_key(settings.public_key); std::holds_alternative<std::string>(key))
            return std::get<std::string>(key);
        fetch::Request request{
            .url = settings.endpoint,
            .accept = "application/json",
            .timeout = settings.timeout,
            .max_body = settings.max_manifest,
            .ca_file = settings.ca_file,
            .stop = &abandoned,
        };
        fetch::Response answer = fetch::get(request);
        if (answer.outcome == fetch::Response::Outcome::Stopped) return std::nullopt;
        if (answer.outcome == fetch::Response::Outcome::Failed) return answer.error;
        if (answer.status == 204) return std::nullopt;
        if (answer.status < 200 || answer.status > 299)
            return "сервер ответил кодом " + std::to_string(answer.status) + " на запрос описания выпуска";
        auto manifest = read_manifest(answer.body, settings.platforms);
        if (auto* error = std::get_if<std::string>(&manifest)) return std::move(*error);
        Announcement announced = std::get<Announcement>(std::move(manifest));
        // Equal versions stop here too: with 1.4.0 running, an announced 1.4.0+5 is not
        // downloaded, as build metadata does not count.
        if (*Version::parse(announced.version) <= *running) return std::nullopt;

        // The same request is reused, so timeout, certificate file and stop flag also apply to the
        // package. The url is not moved out, because it is stored with the update below.
        request.url = announced.url;
        request.accept = "application/octet-stream";
        request.max_body = settings.max_package;
        answer = fetch::get(request);
        if (answer.outcome == fetch::Response::Outcome::Stopped) return std::nullopt;
        if (answer.outcome == fetch::Response::Outcome::Failed) return "пакет не загружен: " + answer.error;
        if (answer.status < 200 || answer.status > 299)
            return "сервер ответил кодом " + std::to_string(answer.status) + " на запрос пакета";
        if (auto error = check_package(settings, announced, answer.body)) return error;

        pending.put({std::move(announced.version), std::move(announced.url), std::move(announced.signature),
                     std::move(answer.body)});
        // Called after put(), so a hook that closes the window finds the package already in the
        // slot.
        if (settings.on_stored) settings.on_stored();
        return std::nullopt;
    }
};

Service::Service(Settings settings, std::string_view running_version, std::vector<std::string> arguments,
                 Effects effects)
    : state_(std::make_shared<State>()), arguments_(std::move(arguments)) {
    state_->settings = std::move(settings);
    // Copies the view's text, which the background task may read after the caller's string is
    // gone. It is parsed only in check(), so an unreadable version becomes a reported failure.
    state_->running_version = running_version;
    state_->effects = std::move(effects);
}

// A check still in flight is abandoned with the service.
Service::~Service() { state_->abandoned = true; }

Pending* Service::pending() { return started_ ? &state_->pending : nullptr; }

void Service::start(platform::Tasks& tasks) {
    started_ = true;
    fetch::init();  // before any thread uses the network
    // Captures the shared state and not `this`, since the task may outlive the service. A failure
    // that arrives after abandonment is dropped.
    tasks.in_background([state = state_] {
        if (auto failure = state->check(); failure && !state->abandoned)
            state->effects.report(std::string(kFetchFailed) + *failure);
    });
}

void Service::on_window_event(std::string_view label, platform::WindowEvent event) {
    if (label != "main" || event != platform::WindowEvent::Destroyed || !started_) return;
    state_->abandoned = true;  // a download still in progress ends here
    // Taking the update makes a repeated event harmless, as the slot is then empty. A package that
    // the check stores after this point is not installed.
    std::optional<Update> update = state_->pending.take();
    if (!update) return;
    // The version goes along so that the signed version is compared again as well.
    const Announcement announced{update->version, update->url, update->signature};
    std::string failure;
    if (auto error = check_package(state_->settings, announced, update->package))
        failure = *error;
    else
        failure = state_->effects.install(update->package, arguments_);
    // An empty text means success. Unlike the check's failures, this one is reported although
    // `abandoned` is already set.
    if (!failure.empty()) state_->effects.report(std::string(kInstallFailed) + failure);
}

}  // namespace kvilta::updates
