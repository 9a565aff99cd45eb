#include "host/updates.hpp"

#include <utility>

namespace kvilta::updates {

void Pending::put(Update update) {
  std::lock_guard guard(lock_);
  update_ = std::move(update);
}

std::optional<Update> Pending::take() {
  std::lock_guard guard(lock_);
  return std::exchange(update_, std::nullopt);
}

Service::Service(const UpdateSettings& settings, std::string_view running_version)
    : settings_(settings), running_version_(running_version) {}

void Service::start(platform::Tasks&) { pending_.emplace(); }

void Service::on_window_event(std::string_view label, platform::WindowEvent event) {
  if (label != "main" || event != platform::WindowEvent::Destroyed || !pending_) return;
  pending_->take();
}

}  // namespace kvilta::updates
