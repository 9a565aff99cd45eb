#pragma once
// A map from short ids (views the caller keeps alive) to values, for the large id maps of the
// reader and the writer: one flat table probed in place beats chained buckets, which divide by
// a prime on every step. Entries keep the order they were added in; adding one may move them.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace lenex {

template <class Value>
class IdMap {
public:
    using value_type = std::pair<std::string_view, Value>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    iterator begin() { return entries_.data(); }
    iterator end() { return entries_.data() + entries_.size(); }
    const_iterator begin() const { return entries_.data(); }
    const_iterator end() const { return entries_.data() + entries_.size(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    void reserve(std::size_t n) {
        entries_.reserve(n);
        if (n * 2 > slots_.size()) rehash(n * 2);
    }

    iterator find(std::string_view id) {
        if (entries_.empty()) return end();
        const std::uint32_t h = hash(id);
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const Slot s = slots_[i];
            if (s.index == 0) return end();
            if (s.hash == h && entries_[s.index - 1].first == id) return &entries_[s.index - 1];
        }
    }
    const_iterator find(std::string_view id) const { return const_cast<IdMap*>(this)->find(id); }
    bool contains(std::string_view id) const { return find(id) != end(); }
    std::size_t count(std::string_view id) const { return contains(id) ? 1 : 0; }

    // As the standard maps: nothing changes when the id is there already.
    template <class... Args>
    std::pair<iterator, bool> emplace(std::string_view id, Args&&... args) {
        if ((entries_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        const std::uint32_t h = hash(id);
        std::size_t i = h & mask();
        for (; slots_[i].index != 0; i = (i + 1) & mask())
            if (slots_[i].hash == h && entries_[slots_[i].index - 1].first == id)
                return {&entries_[slots_[i].index - 1], false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(id),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        slots_[i] = {h, static_cast<std::uint32_t>(entries_.size())};
        return {&entries_.back(), true};
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string_view id, Args&&... args) {
        return emplace(id, std::forward<Args>(args)...);
    }

    Value& operator[](std::string_view id) { return emplace(id).first->second; }
    const Value& at(std::string_view id) const {
        const_iterator found = find(id);
        if (found == end()) throw std::out_of_range("IdMap::at");
        return found->second;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t index = 0;  // into entries_, plus one; 0 for an empty slot
    };

    // FNV-1a: ids are a few bytes.
    static std::uint32_t hash(std::string_view id) {
        std::uint64_t h = 14695981039346656037u;
        for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    std::size_t mask() const { return slots_.size() - 1; }

    // Grows the table to at least `capacity` slots, a power of two, from the hashes it holds:
    // the ids themselves are not read again.
    void rehash(std::size_t capacity) {
        std::size_t size = 16;
        while (size < capacity) size *= 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.index == 0) continue;
            std::size_t i = s.hash & mask();
            while (slots_[i].index != 0) i = (i + 1) & mask();
            slots_[i] = s;
        }
    }

    std::vector<value_type> entries_;
    std::vector<Slot> slots_;
};

}  // namespace lenex
