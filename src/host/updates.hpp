// The update service: its settings, the pending-update slot and its two hooks. Checking,
// downloading and installing are not built yet; the slot stays empty.
#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/config.hpp"
#include "host/platform.hpp"

namespace kvilta::updates {

// A downloaded and verified update.
struct Update {
  std::string version;
  std::string url;
  std::string signature;
  std::string package;
};

// `Pending`: shared between the check task and the window-event hook.
class Pending {
 public:
  void put(Update update);
  std::optional<Update> take();

 private:
  std::mutex lock_;
  std::optional<Update> update_;
};

class Service {
 public:
  Service(const UpdateSettings& settings, std::string_view running_version);

  // Start-up hook: registers the empty slot; returns at once.
  void start(platform::Tasks& tasks);

  // Window-event hook: when the window `main` is destroyed, takes what the slot holds.
  void on_window_event(std::string_view label, platform::WindowEvent event);

  Pending* pending() { return pending_ ? &*pending_ : nullptr; }

 private:
  const UpdateSettings& settings_;
  std::string running_version_;
  std::optional<Pending> pending_;
};

}  // namespace kvilta::updates
