#include "host/app.hpp"

#include <future>
#include <iostream>
#include <map>

#include "host/channel.hpp"
#include "host/config.hpp"
#include "host/instance.hpp"
#include "host/policy.hpp"
#include "host/updates.hpp"

namespace kvilta {

int run_host(std::vector<std::string> command_line, const HostOptions& options) {
    // 1. The application description, from the compiled-in configuration.
    const Config& config = kConfig;
    const EmbeddedSite& site = options.site ? *options.site : built_site();
    const std::string start_url = std::string(kOrigin) + "/" + std::string(config.window.start_page);

    // 2. The update service, the start-up hook, the window-event hook, the dispatcher.
    updates::Service update_service(options.updates ? *options.updates : updates::settings_from(config.updates),
                                    config.identity.version, command_line);
    platform::Shell* shell = nullptr;
    // A system package's build leaves updating to the package manager.
    const auto start_hook = [&] {
        if (kSelfUpdate || options.updates) update_service.start(*shell);
    };
    std::map<const platform::Window*, Channel> channels;  // each window has its own launch file
    std::size_t open_windows = 0;
    // Every window bears the main window's label; the program closes with the last of them.
    const auto window_event_hook = [&](platform::Window& window, platform::WindowEvent event) {
        if (event == platform::WindowEvent::Destroyed && --open_windows > 0) return;
        update_service.on_window_event(window.label(), event);
    };
    platform::ShellSettings settings{
        .identifier = std::string(config.identity.identifier),
        .product_name = std::string(config.identity.product_name),
        .scheme = std::string(config.scheme),
        .origin = std::string(kOrigin),
        .channel = std::string(config.channel),
        .development_policy = kDevelopment ? render_policy(kConfig.policy.development) : std::string(),
        .serve =
            [&site](std::string_view path) { return serve_embedded(site, path, platform::injected_script().hash); },
        .on_call =
            [&](platform::Window& window, platform::Call call, std::function<void(platform::Payload)> reply) {
                platform::SaveDialog& dialog = options.save_dialog ? *options.save_dialog : window.save_dialog();
                channels.at(&window).handle(std::move(call), dialog, [reply = std::move(reply)](Answer answer) {
                    reply(encode_answer(std::move(answer)));
                });
            },
    };

    // 3. Build the application.
    std::string error;
    std::unique_ptr<platform::Shell> built = platform::make_shell(std::move(settings), error);
    if (!built) {
        std::cerr << "Не удалось запустить " << config.identity.product_name << ": " << error << std::endl;
        return 1;
    }
    shell = built.get();
    const auto open = [&](std::vector<std::string> arguments) -> platform::Window& {
        platform::Window& window = shell->open_window(config.window, start_url);
        channels.emplace(&window, Channel(std::string(kOrigin), std::move(arguments), *shell));
        ++open_windows;
        return window;
    };

    // 4. The first copy of the user's goes on; a later one hands its file to it and ends.
    const auto take = [&](std::vector<std::string> arguments) {
        // Taken once its window is open; a copy whose loop has ended never answers.
        auto opened = std::make_shared<std::promise<void>>();
        std::future<void> done = opened->get_future();
        shell->on_main([&, opened, arguments = std::move(arguments)]() mutable {
            platform::Window& window = open(std::move(arguments));
            if (options.on_window) options.on_window(window);
            opened->set_value();
        });
        return done.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    };
    instance::Claim claim = instance::claim(instance::user_folder(config.identity.identifier), command_line, take);
    if (claim.handed_over) return 0;
    if (!claim.primary) {
        if (claim.error == instance::kNotAnsweringText)
            std::cerr << claim.error << std::endl;
        else
            std::cerr << "Не удалось запустить " << config.identity.product_name << ": " << claim.error << std::endl;
        return 1;
    }

    // 5. The event loop; when it runs: the main window, its start page, the start-up hook.
    shell->run(
        [&] {
            platform::Window& window = open(std::move(command_line));
            start_hook();
            if (options.on_window) options.on_window(window);
        },
        window_event_hook);
    claim.primary.reset();  // later starts become the first copy themselves
    return 0;
}

}  // namespace kvilta
