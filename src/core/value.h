/*
 * The payload is a union beside the tag. A text value holds Text's block pointer directly and
 * shares that block's reference count, so moving between Value and Text copies no characters. Only
 * the factory, the copy constructor and release touch that count, and only when the tag is Text.
 */
#pragma once
// The five kinds of cell value. A Value is 16 bytes: an 8-byte payload and a kind tag.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text.h"

namespace cellora {

// The eight error values. Identity is equality: compare the enum.
enum class ErrorCode : uint8_t { Div0, Ref, Name, Value, NA, Num, Null, Circ };
inline constexpr int ErrorCount = 8;

std::u16string_view errorText(ErrorCode e) noexcept;
// Case-insensitive: "#n/a" finds NA. Any other text finds nothing.
std::optional<ErrorCode> errorByCode(std::u16string_view code) noexcept;

enum class ValueKind : uint8_t { Blank, Number, Text, Logical, Error };

class Value {
  public:
    // Zeroing num_ fills all eight payload bytes.
    Value() noexcept : num_(0), kind_(ValueKind::Blank) {}
    static Value number(double d) noexcept {
        Value v;
        v.kind_ = ValueKind::Number;
        v.num_ = d;
        return v;
    }
    static Value logical(bool b) noexcept {
        Value v;
        v.kind_ = ValueKind::Logical;
        v.bool_ = b;
        return v;
    }
    static Value error(ErrorCode e) noexcept {
        Value v;
        v.kind_ = ValueKind::Error;
        v.err_ = e;
        return v;
    }
    static Value text(const Text& t) noexcept {
        Value v;
        v.kind_ = ValueKind::Text;
        // Takes the handle's block pointer and adds one reference. A default Text gives a text
        // value with a null pointer, which reads as empty.
        v.text_ = t.rep_;
        if (v.text_) ++v.text_->refs;
        return v;
    }
    static Value text(std::u16string_view s) { return text(Text(s)); }
    static Value text(const char16_t* s) { return text(Text(s)); }
    static Value text(const std::u16string& s) { return text(Text(s)); }

    // Copying num_ carries all eight payload bytes, a text pointer included; a text copy then adds
    // its own reference.
    Value(const Value& o) noexcept : num_(o.num_), kind_(o.kind_) {
        if (kind_ == ValueKind::Text && text_) ++text_->refs;
    }
    // The source becomes Blank, so its destructor does not drop the reference this value now owns.
    Value(Value&& o) noexcept : num_(o.num_), kind_(o.kind_) { o.kind_ = ValueKind::Blank; }
    Value& operator=(const Value& o) noexcept {
        if (this != &o) {
            // Copy then swap: the temporary ends up with the old contents and releases them when
            // it is destroyed.
            Value tmp(o);
            swap(tmp);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            num_ = o.num_;
            kind_ = o.kind_;
            o.kind_ = ValueKind::Blank;
        }
        return *this;
    }
    ~Value() { release(); }
    // Trades payload and tag only; the counts stay as they are because ownership just changes
    // places.
    void swap(Value& o) noexcept {
        std::swap(num_, o.num_);
        std::swap(kind_, o.kind_);
    }

    ValueKind kind() const noexcept { return kind_; }
    bool isBlank() const noexcept { return kind_ == ValueKind::Blank; }
    bool isNumber() const noexcept { return kind_ == ValueKind::Number; }
    bool isText() const noexcept { return kind_ == ValueKind::Text; }
    bool isLogical() const noexcept { return kind_ == ValueKind::Logical; }
    bool isError() const noexcept { return kind_ == ValueKind::Error; }

    // These accessors read the union without checking the tag, so test the kind first.
    double asNumber() const noexcept { return num_; }
    bool asLogical() const noexcept { return bool_; }
    ErrorCode asError() const noexcept { return err_; }
    std::u16string_view asText() const noexcept {
        return text_ ? std::u16string_view(text_->data, text_->size) : std::u16string_view();
    }
    // The shared string handle of a text value (no copy of the characters).
    Text textHandle() const noexcept { return Text(text_); }

    // Same kind and same content; texts compare exactly (case matters).
    friend bool operator==(const Value& a, const Value& b) noexcept;

  private:
    void release() noexcept {
        // Frees through Text::freeRep, the same path a Text handle uses, because both own the same
        // kind of block.
        if (kind_ == ValueKind::Text && text_ && --text_->refs == 0) Text::freeRep(text_);
    }

    union {
        double num_;
        bool bool_;
        ErrorCode err_;
        Text::Rep* text_;
    };
    ValueKind kind_;
};

// Eight payload bytes plus the one-byte tag, padded to the double's alignment.
static_assert(sizeof(Value) == 16, "a value stays within 16 bytes");

inline bool isError(const Value& v) noexcept {
    return v.isError();
}

}  // namespace cellora
