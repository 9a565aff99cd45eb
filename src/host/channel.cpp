/*
 * Lets a call through to its command after two checks, the origin first, so that a foreign page
 * gets the same refusal whatever command it names. Refusals and unknown names are answered inside
 * handle itself, while the launch file and the saves answer later through the task queue.
 */
#include "host/channel.hpp"

#include "host/commands.hpp"

namespace kvilta {

Channel::Channel(std::string origin, std::vector<std::string> command_line, platform::Tasks& tasks)
    : origin_(std::move(origin)), command_line_(std::move(command_line)), tasks_(tasks) {}

void Channel::handle(platform::Call call, platform::SaveDialog& dialog, std::function<void(Answer)> reply) {
    if (call.origin != origin_) return reply(Failure{"Команды Квилты доступны только её собственным страницам."});
    if (call.command.empty()) return reply(Failure{"Неверный вызов команды."});
    if (call.command == "launch_file") {
        // Read in the background, so that a slow file never holds the window.
        return tasks_.in_background([this, arguments = command_line_, reply = std::move(reply)]() mutable {
            // Works on the command line copied when the call came, so a hand_over in between
            // affects later calls alone. The channel must outlive this task.
            Answer answer = launch_file(arguments);
            tasks_.on_main(
                [reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
        });
    }
    if (call.command == "save_lenex")
        return save(SaveKind::Document, std::move(call.args), dialog, tasks_, std::move(reply));
    if (call.command == "save_lenex_archive")
        return save(SaveKind::Archive, std::move(call.args), dialog, tasks_, std::move(reply));
    if (call.command == "save_team_copy")
        return save(SaveKind::TeamCopy, std::move(call.args), dialog, tasks_, std::move(reply));
    reply(Failure{"Неизвестная команда: " + call.command + "."});
}

}  // namespace kvilta
