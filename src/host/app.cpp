#include "host/app.hpp"

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>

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
    // The one window and its channel: a later start's file comes to this window, never to a second.
    platform::Window* main_window = nullptr;
    std::optional<Channel> channel;
    bool closing = false;  // the window is gone: a later start's file is not taken
    const auto window_event_hook = [&](platform::Window& window, platform::WindowEvent event) {
        closing = closing || event == platform::WindowEvent::Destroyed;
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
                channel->handle(std::move(call), dialog,
                                [reply = std::move(reply)](Answer answer) { reply(encode_answer(std::move(answer))); });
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
    // A later start's command line, on the main thread: its file becomes the launch file and the
    // page is told, so that it asks in this window before the file replaces its draft.
    const auto receive = [&](std::vector<std::string> arguments) {
        if (closing) return false;
        if (!main_window) {  // handed over before the window opened: the window opens with it
            if (!arguments.empty()) command_line = std::move(arguments);
            return true;
        }
        main_window->present();
        if (arguments.empty()) return true;
        channel->hand_over(std::move(arguments));
        main_window->notify_page(kLaunchEvent);
        return true;
    };

    // 4. The first copy of the user's goes on; a later one hands its file to it and ends.
    const auto take = [&](instance::HandOver hand_over) {
        // Decided once: by the main thread taking it, or by the wait running out, whichever comes
        // first. A copy whose loop has ended never takes it.
        struct Decision {
            std::mutex lock;
            std::condition_variable decided_cv;
            bool decided = false, taken = false;
        };
        auto decision = std::make_shared<Decision>();
        shell->on_main([&receive, decision, hand_over = std::move(hand_over)]() mutable {
            std::lock_guard hold(decision->lock);
            if (decision->decided) return;  // the sender was answered no
            decision->decided = true;
            decision->taken = hand_over.sender_waiting() && receive(std::move(hand_over.arguments));
            decision->decided_cv.notify_all();
        });
        std::unique_lock hold(decision->lock);
        decision->decided_cv.wait_for(hold, std::chrono::seconds(2), [&] { return decision->decided; });
        decision->decided = true;
        return decision->taken;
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
            main_window = &shell->open_window(config.window, start_url);
            channel.emplace(std::string(kOrigin), std::move(command_line), *shell);
            start_hook();
            if (options.on_window) options.on_window(*main_window);
        },
        window_event_hook);
    claim.primary.reset();  // later starts become the first copy themselves
    return 0;
}

}  // namespace kvilta
