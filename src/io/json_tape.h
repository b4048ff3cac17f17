#pragma once
// One JSON value captured from a stream of parse events, kept flat in document order: a node per
// scalar, key, array and object, each knowing where its subtree ends, and all texts in one
// buffer. The streaming readers capture the small records this way and walk them with JsonRef;
// the bulky parts of a file (cell lists) never pass through it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

class JsonTape {
  public:
    enum class Kind : uint8_t { Null, False, True, Number, String, Key, Array, Object };
    struct Node {
        Kind kind;
        uint32_t end;  // one past the last node of this node's subtree
        std::size_t offset;
        std::size_t length;
    };

    void clear() {
        nodes_.clear();
        chars_.clear();
        open_.clear();
    }
    // Numbers and strings keep their text; other kinds pass an empty one.
    void scalar(Kind kind, std::string_view text) {
        const auto at = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(Node{kind, at + 1, chars_.size(), text.size()});
        chars_.append(text);
    }
    void open(Kind kind) {
        open_.push_back(static_cast<uint32_t>(nodes_.size()));
        nodes_.push_back(Node{kind, 0, 0, 0});
    }
    void close() {
        nodes_[open_.back()].end = static_cast<uint32_t>(nodes_.size());
        open_.pop_back();
    }
    // Open arrays and objects not yet closed.
    std::size_t openCount() const noexcept { return open_.size(); }
    std::size_t size() const noexcept { return nodes_.size(); }

    const Node& node(uint32_t i) const noexcept { return nodes_[i]; }
    std::string_view text(uint32_t i) const noexcept {
        return std::string_view(chars_).substr(nodes_[i].offset, nodes_[i].length);
    }

  private:
    std::vector<Node> nodes_;
    std::string chars_;
    std::vector<uint32_t> open_;
};

// A value inside a complete tape.
class JsonRef {
  public:
    using Kind = JsonTape::Kind;
    JsonRef(const JsonTape& tape, uint32_t index) : tape_(&tape), i_(index) {}

    Kind kind() const noexcept { return tape_->node(i_).kind; }
    bool is(Kind k) const noexcept { return kind() == k; }
    std::string_view text() const noexcept { return tape_->text(i_); }

    // fn(JsonRef item) for each element of an array.
    template <typename Fn>
    void forEachItem(Fn&& fn) const {
        const uint32_t end = tape_->node(i_).end;
        for (uint32_t j = i_ + 1; j < end; j = tape_->node(j).end) fn(JsonRef(*tape_, j));
    }
    std::size_t itemCount() const {
        std::size_t n = 0;
        forEachItem([&](JsonRef) { ++n; });
        return n;
    }
    // The n-th element of an array; nothing past the end.
    std::optional<JsonRef> item(std::size_t n) const {
        const uint32_t end = tape_->node(i_).end;
        for (uint32_t j = i_ + 1; j < end; j = tape_->node(j).end) {
            if (n-- == 0) return JsonRef(*tape_, j);
        }
        return std::nullopt;
    }

    // fn(std::string_view key, JsonRef value) for each member of an object.
    template <typename Fn>
    void forEachMember(Fn&& fn) const {
        const uint32_t end = tape_->node(i_).end;
        for (uint32_t j = i_ + 1; j < end; j = tape_->node(j + 1).end) {
            fn(tape_->text(j), JsonRef(*tape_, j + 1));
        }
    }
    // The last member with this key, as a JSON parser building a tree would keep it.
    std::optional<JsonRef> member(std::string_view key) const {
        std::optional<JsonRef> found;
        forEachMember([&](std::string_view k, JsonRef v) {
            if (k == key) found = v;
        });
        return found;
    }

  private:
    const JsonTape* tape_;
    uint32_t i_;
};

}  // namespace cellora
