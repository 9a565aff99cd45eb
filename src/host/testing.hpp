// Helpers of the host's unit tests: a scratch folder, tasks run in order on one thread,
// and a save dialog that answers from a script.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/files.hpp"
#include "host/platform.hpp"

namespace kvilta::testing {

// A path as the command line and the host's texts carry it: UTF-8.
inline std::string text(const std::filesystem::path& path) { return files::to_utf8(path); }

class TempDir {
public:
    TempDir() {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() / ("kvilta-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    // `name` is UTF-8, as every text of the host.
    std::filesystem::path operator/(std::string_view name) const { return path_ / files::from_utf8(name); }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Queues work per thread kind and runs it on demand, remembering where each piece ran.
class QueuedTasks final : public platform::Tasks {
public:
    enum Where { None, Main, Background };
    Where now = None;

    void on_main(std::function<void()> work) override { queue_.push_back({Main, std::move(work)}); }
    void in_background(std::function<void()> work) override { queue_.push_back({Background, std::move(work)}); }

    // Main-thread pieces are destroyed right after they ran; background pieces only at the
    // end, the latest a worker thread may let go of what it holds.
    void run_all() {
        std::vector<std::function<void()>> finished;
        while (!queue_.empty()) {
            auto [where, work] = std::move(queue_.front());
            queue_.pop_front();
            now = where;
            work();
            if (where == Background) finished.push_back(std::move(work));
            work = nullptr;
            now = None;
        }
        now = Background;
        finished.clear();
        now = None;
    }

private:
    std::deque<std::pair<Where, std::function<void()>>> queue_;
};

class ScriptedDialog final : public platform::SaveDialog {
public:
    explicit ScriptedDialog(QueuedTasks& tasks) : tasks_(tasks) {}
    std::optional<std::filesystem::path> answer;  // nullopt: the user cancels
    bool replace = false;                         // the answer to "replace it?"
    std::vector<platform::SaveDialogOptions> shown;
    std::vector<std::filesystem::path> asked;  // files the user was asked to replace

    void choose(const platform::SaveDialogOptions& options,
                std::function<void(std::optional<std::filesystem::path>)> done) override {
        EXPECT_EQ(tasks_.now, QueuedTasks::Main) << "the dialog opens on the main thread";
        shown.push_back(options);
        tasks_.on_main([done = std::move(done), answer = answer] { done(answer); });
    }

    void confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) override {
        EXPECT_EQ(tasks_.now, QueuedTasks::Main) << "the question is asked on the main thread";
        asked.push_back(path);
        tasks_.on_main([done = std::move(done), replace = replace] { done(replace); });
    }

private:
    QueuedTasks& tasks_;
};

}  // namespace kvilta::testing
