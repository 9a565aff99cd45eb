// The compiled-in configuration: identity, the main window, the security policy and the
// update settings. The program has no configuration file.
#pragma once
#include <array>
#include <chrono>
#include <string_view>

namespace kvilta {

struct Identity {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;  // names the per-user storage folder
    std::string_view maker;
};

struct WindowConfig {
    std::string_view label;
    std::string_view start_page;
    std::string_view title;
    int width, height;          // inner size at start, logical pixels
    int min_width, min_height;  // no maximum
    bool centred;               // false: the system chooses the position
    bool resizable, maximizable, minimizable, closable, decorated;
    bool visible, focused;
    bool fullscreen, maximized, always_on_top, transparent, skip_taskbar;
    bool intercept_file_drops;  // false: drops reach the page
};

// One directive of a content security policy and its sources, space-separated.
struct Directive {
    std::string_view name;
    std::string_view sources;
};
using Policy = std::array<Directive, 6>;

struct SecurityPolicy {
    Policy release;      // pages of the embedded file set
    Policy development;  // pages of the development server
};

struct UpdateSettings {
    std::string_view endpoint;
    std::string_view public_key;  // Base64 of a Minisign public-key file
    bool require_signed_version;
    std::string_view install_mode;
    std::chrono::seconds timeout;  // for the manifest and for the package, each
};

struct Config {
    Identity identity;
    WindowConfig window;
    SecurityPolicy policy;
    UpdateSettings updates;
    std::string_view scheme;              // serves the embedded files; the channel's endpoint too
    std::string_view embedded_origin;     // of pages served under that scheme
    std::string_view development_origin;  // of the development server
    std::string_view channel;             // name of the page-to-host message channel
};

inline constexpr Config kConfig{
    .identity{
        .product_name = "Квилта",
        .version = "0.2.1",
        .identifier = "ru.morvel.kvilta",
        .maker = "Morvel",
    },
    .window{
        .label = "main",
        .start_page = "index.html",
        .title = "Квилта — редактор заявок",
        .width = 1320,
        .height = 860,
        .min_width = 760,
        .min_height = 520,
        .centred = false,
        .resizable = true,
        .maximizable = true,
        .minimizable = true,
        .closable = true,
        .decorated = true,
        .visible = true,
        .focused = true,
        .fullscreen = false,
        .maximized = false,
        .always_on_top = false,
        .transparent = false,
        .skip_taskbar = false,
        .intercept_file_drops = false,
    },
    .policy{
        .release{{
            {"default-src", "'self'"},
            {"style-src", "'self' 'unsafe-inline' https://fonts.googleapis.com"},
            {"img-src", "'self' data: blob:"},
            {"font-src", "'self' data: https://fonts.gstatic.com"},
            {"connect-src", "'self' kvilta:"},
            {"script-src", "'self' 'wasm-unsafe-eval'"},
        }},
        .development{{
            {"default-src", "'self'"},
            {"style-src", "'self' 'unsafe-inline' https://fonts.googleapis.com"},
            {"img-src", "'self' data: blob:"},
            {"font-src", "'self' data: https://fonts.gstatic.com"},
            {"connect-src", "'self' kvilta: ws://127.0.0.1:1420"},
            {"script-src", "'self' 'wasm-unsafe-eval' 'unsafe-inline'"},
        }},
    },
    .updates{
        .endpoint = "https://kvilta.ru/updates/latest.json",
        // Placeholder key until the release signing key exists; it verifies nothing.
        .public_key = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjRBMDdFN0E5REI2RkY4QgpSV1NMLzdhZGVuNmc5R1hv"
                      "L2hTM1hsWVBOU3FBbVJSYWpFa0JsSFY1c2RFUjgxTHJ6SmJhQWw4bAo=",
        .require_signed_version = true,
        .install_mode = "quiet",
        .timeout = std::chrono::seconds(45),
    },
    .scheme = "kvilta",
    .embedded_origin = "kvilta://app",
    .development_origin = "http://127.0.0.1:1420",
    .channel = "kvilta",
};

// Off in the build for a system package (KVILTA_SELF_UPDATE=OFF), which its package manager updates.
#ifdef KVILTA_NO_SELF_UPDATE
inline constexpr bool kSelfUpdate = false;
#else
inline constexpr bool kSelfUpdate = true;
#endif

#ifdef KVILTA_DEV
inline constexpr bool kDevelopment = true;
#else
inline constexpr bool kDevelopment = false;
#endif

// The origin this build loads the interface from, and its policy.
inline constexpr std::string_view kOrigin = kDevelopment ? kConfig.development_origin : kConfig.embedded_origin;
inline constexpr const Policy& kPolicy = kDevelopment ? kConfig.policy.development : kConfig.policy.release;

}  // namespace kvilta
