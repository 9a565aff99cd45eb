#include "host/wire.hpp"

#include <array>
#include <vector>

namespace kvilta {
namespace {

// Builds the tree from parser events; arrays stay byte runs while every element fits.
class Builder : public nlohmann::json_sax<Json> {
 public:
  Json result;

  bool null() override { return add(Json(nullptr)); }
  bool boolean(bool v) override { return add(Json(v)); }
  bool number_integer(number_integer_t v) override {
    if (v >= 0 && v <= 255 && byte_run()) return push_byte(static_cast<std::uint8_t>(v));
    return add(Json(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    if (v <= 255 && byte_run()) return push_byte(static_cast<std::uint8_t>(v));
    return add(Json(v));
  }
  bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
  bool string(string_t& v) override { return add(Json(std::move(v))); }
  bool binary(binary_t& v) override { return add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override {
    open(Json::object());
    return true;
  }
  bool key(string_t& k) override {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    open(Json::array());
    frames_.back().bytes_only = true;
    return true;
  }
  bool end_array() override {
    Frame& f = frames_.back();
    if (f.bytes_only) f.value = Json::binary(std::move(f.bytes));
    return close();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    Json value;
    std::string key;
    bool bytes_only = false;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Frame> frames_;

  bool byte_run() const { return !frames_.empty() && frames_.back().bytes_only; }
  bool push_byte(std::uint8_t b) {
    frames_.back().bytes.push_back(b);
    return true;
  }
  void open(Json value) {
    frames_.push_back(Frame{std::move(value), {}, false, {}});
  }
  bool close() {
    Json done = std::move(frames_.back().value);
    frames_.pop_back();
    return add(std::move(done));
  }
  bool add(Json v) {
    if (frames_.empty()) {
      result = std::move(v);
      return true;
    }
    Frame& f = frames_.back();
    if (f.value.is_object()) {
      f.value[f.key] = std::move(v);
    } else {
      if (f.bytes_only) {  // the run ends: its bytes become ordinary numbers
        f.bytes_only = false;
        for (std::uint8_t b : f.bytes) f.value.push_back(b);
        f.bytes.clear();
      }
      f.value.push_back(std::move(v));
    }
    return true;
  }
};

constexpr std::array<std::array<char, 4>, 256> kByteText = [] {
  std::array<std::array<char, 4>, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int n = 0;
    if (i >= 100) t[i][n++] = static_cast<char>('0' + i / 100);
    if (i >= 10) t[i][n++] = static_cast<char>('0' + i / 10 % 10);
    t[i][n++] = static_cast<char>('0' + i % 10);
    t[i][3] = static_cast<char>(n);
  }
  return t;
}();

void write_bytes(const std::vector<std::uint8_t>& bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    const auto& t = kByteText[bytes[i]];
    out.append(t.data(), static_cast<std::size_t>(t[3]));
  }
  out += ']';
}

}  // namespace

std::optional<Json> parse_wire_json(std::string_view text) {
  Builder builder;
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, true)) return std::nullopt;
  return std::move(builder.result);
}

void write_wire_json(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::binary:
      write_bytes(value.get_binary(), out);
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        write_wire_json(item, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += Json(key).dump();
        out += ':';
        write_wire_json(item, out);
      }
      out += '}';
      return;
    }
    default:
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

std::string encode_answer(const Answer& answer) {
  std::string out;
  if (const Json* value = std::get_if<Json>(&answer)) {
    out = "{\"ok\":";
    write_wire_json(*value, out);
  } else {
    out = "{\"error\":";
    write_wire_json(Json(std::get<Failure>(answer).text), out);
  }
  out += '}';
  return out;
}

}  // namespace kvilta
