/*
 * Translates between the store's typed dictionaries and property list bytes by way of libplist
 * node trees. Encoding builds a tree recursively, cleans the text on the way and serialises it to
 * binary. Decoding screens the raw bytes before libplist parses them, checks that the top is a
 * dictionary and lets a Reader copy the tree into values. XML input goes through one more
 * screening after parsing, because its text is only known then.
 */
#include "linux/PlistCodec.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Utf8.h"

namespace quorvel::plist {
namespace {

// The top dictionary has depth 0 and each level adds one, so a container at depth 64 is still read
// and one at 65 is refused. This bounds the Reader's recursion.
constexpr int kMaxDepth = 64;
constexpr std::string_view kBinaryMagic = "bplist00";

// Owns one libplist node tree.
struct Node {
    // Freeing a node frees its children too, so only a root belongs in here; wrapping an attached
    // child would free it twice.
    plist_t node = nullptr;
    explicit Node(plist_t n) : node(n) {}
    ~Node() {
        if (node) plist_free(node);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// The view stops at the first zero character, so a size that differs from the string's reveals an
// embedded one: "ab", zero, "cd" is written as "ab". Well-formed text is returned unchanged, and
// the rest goes through a decode and encode round that replaces ill-formed bytes.
std::string writableText(const std::string& text) {
    const std::string_view upToZero(text.c_str());
    if (upToZero.size() == text.size() && isValidUtf8(upToZero)) return text;
    return encodeUtf8(decodeUtf8(upToZero));
}

plist_t toNode(const DefaultsValue& value);

plist_t toDictionaryNode(const DefaultsValue::Dictionary& values) {
    plist_t dict = plist_new_dict();
    // The dictionary takes ownership of the new node but copies the key, so the temporary string
    // may die after the call.
    for (const auto& [key, value] : values) plist_dict_set_item(dict, writableText(key).c_str(), toNode(value));
    return dict;
}

plist_t toNode(const DefaultsValue& value) {
    // The branch is chosen by the exact stored type, which keeps a bool from turning into an
    // integer. The last branch takes whatever remains and expects a Dictionary, so a new
    // alternative in the variant needs its own branch before it.
    return std::visit(
        [](const auto& v) -> plist_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return plist_new_bool(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Stored as the integer's 64 bits; the binary form reads 8-byte integers as signed.
                return plist_new_uint(static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return plist_new_real(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return plist_new_string(writableText(v).c_str());
            } else if constexpr (std::is_same_v<T, DefaultsValue::Bytes>) {
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<T, DefaultsValue::Array>) {
                plist_t array = plist_new_array();
                // The array owns each element once it is appended.
                for (const auto& element : v) plist_array_append_item(array, toNode(element));
                return array;
            } else {
                return toDictionaryNode(v);
            }
        },
        value.storage);
}

// Reads the tree; every refusal sets `why`.
class Reader {
public:
    std::string why;

    // Answers nothing when any entry is refused, so a partly read dictionary never gets out.
    // Entries of a skipped type are left out and the others kept.
    std::optional<DefaultsValue::Dictionary> dictionary(plist_t node, int depth) {
        if (depth > kMaxDepth) return refuse("it is nested too deeply");
        DefaultsValue::Dictionary values;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (iter == nullptr) return values;
        std::optional<DefaultsValue::Dictionary> result = values;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // The end of the dictionary shows as a null item. The key is a copy the caller must
            // free, while the item still belongs to the tree.
            if (item == nullptr || key == nullptr) {
                std::free(key);
                break;
            }
            const std::string name(key);
            std::free(key);
            if (!isValidUtf8(name)) {
                result = refuse("a key is not UTF-8 text");
                // Leaves the loop instead of returning, so that the iterator is freed below.
                break;
            }
            bool skipped = false;
            // The local variable hides the method of the same name even in its own initialiser,
            // hence `this->`.
            auto value = this->value(item, depth + 1, skipped);
            if (!value && !skipped) {
                result.reset();
                break;
            }
            if (value) (*result)[name] = std::move(*value);
        }
        std::free(iter);
        return result;
    }

    // Nothing and `skipped` for a type the store has no value for; nothing
    // alone for a refusal.
    std::optional<DefaultsValue> value(plist_t node, int depth, bool& skipped) {
        switch (plist_get_node_type(node)) {
            case PLIST_BOOLEAN: {
                std::uint8_t v = 0;
                plist_get_bool_val(node, &v);
                return DefaultsValue(v != 0);
            }
            case PLIST_UINT: {
                std::uint64_t v = 0;
                plist_get_uint_val(node, &v);
                // Reverses the cast in toNode: -1 is stored as 0xFFFFFFFFFFFFFFFF and comes back
                // as -1.
                return DefaultsValue(static_cast<std::int64_t>(v));
            }
            case PLIST_REAL: {
                double v = 0;
                plist_get_real_val(node, &v);
                return DefaultsValue(v);
            }
            case PLIST_STRING: {
                std::uint64_t length = 0;
                const char* v = plist_get_string_ptr(node, &length);
                if (v == nullptr) return refuse("a text value cannot be read");
                const std::string_view text(v, static_cast<std::size_t>(length));
                // The second test also refuses text whose reported length differs from where its
                // terminating zero stands.
                if (text.find('\0') != std::string_view::npos || std::strlen(v) != text.size()) {
                    return refuse("a text value holds a zero character");
                }
                if (!isValidUtf8(text)) return refuse("a text value is not UTF-8 text");
                return DefaultsValue(std::string(text));
            }
            case PLIST_DATA: {
                std::uint64_t length = 0;
                const char* v = plist_get_data_ptr(node, &length);
                // A null pointer gives empty bytes, whatever length was reported.
                DefaultsValue::Bytes bytes(v, v + (v ? length : 0));
                return DefaultsValue(std::move(bytes));
            }
            case PLIST_ARRAY: {
                // Checked here for arrays; dictionary() makes the same check for itself.
                if (depth > kMaxDepth) return refuse("it is nested too deeply");
                DefaultsValue::Array array;
                const std::uint32_t size = plist_array_get_size(node);
                for (std::uint32_t i = 0; i < size; ++i) {
                    bool elementSkipped = false;
                    auto element = value(plist_array_get_item(node, i), depth + 1, elementSkipped);
                    // A refusal inside an element refuses the whole array. A skipped element is
                    // dropped and later ones move up: 1, a date, 2 reads as 1, 2.
                    if (!element && !elementSkipped) return std::nullopt;
                    if (element) array.push_back(std::move(*element));
                }
                return DefaultsValue(std::move(array));
            }
            case PLIST_DICT:
                // `depth` is passed on unchanged because the caller already counted this level.
                if (auto dict = dictionary(node, depth)) return DefaultsValue(std::move(*dict));
                return std::nullopt;
            default:
                skipped = true;
                return std::nullopt;
        }
    }

private:
    // Returning nullopt_t lets one helper serve methods with different optional types. The first
    // reason is kept.
    std::nullopt_t refuse(std::string reason) {
        if (why.empty()) why = std::move(reason);
        return std::nullopt;
    }
};

// Reads the most significant byte first: 01 02 gives 258. The caller makes sure that the range
// lies inside `bytes` and that `size` is at most 8, beyond which the top bytes would be shifted
// out.
std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The string object at `offset`: whether it is free of zero characters;
// objects of other kinds answer true.
bool stringObjectHoldsNoZero(std::string_view bytes, std::size_t offset, std::size_t end) {
    // The high half of the marker is the kind and the low half the count: 0x53 is ASCII text of
    // three characters.
    const unsigned marker = static_cast<unsigned char>(bytes[offset]);
    const unsigned kind = marker >> 4;
    if (kind != 0x5 && kind != 0x6) return true;  // ASCII and UTF-16 text
    std::uint64_t count = marker & 0xF;
    std::size_t start = offset + 1;
    // A count of 15 means that the real one follows as an integer object. In 5F 10 14 the marker
    // 0x10 announces one byte, the count is 0x14, or 20, and the text starts three bytes after
    // `offset`.
    if (count == 0xF) {
        if (start >= end) return false;
        const unsigned lengthMarker = static_cast<unsigned char>(bytes[start]);
        if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0xF) > 3) return false;
        const std::size_t lengthSize = std::size_t{1} << (lengthMarker & 0xF);
        if (start + 1 + lengthSize > end) return false;
        count = bigEndian(bytes, start + 1, lengthSize);
        start += 1 + lengthSize;
    }
    const std::uint64_t unit = kind == 0x5 ? 1 : 2;
    // Dividing the room left, instead of multiplying the count, keeps a huge count from
    // overflowing.
    if (count > (end - start) / unit) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // A UTF-16 character is zero only when both its bytes are: "A" is 00 41 and passes.
        bool zero = true;
        for (std::size_t b = 0; b < unit; ++b) zero = zero && bytes[start + i * unit + b] == '\0';
        if (zero) return false;
    }
    return true;
}

}  // namespace

bool binaryStringsHoldNoZero(std::string_view bytes) {
    constexpr std::size_t kTrailer = 32;
    if (bytes.size() < kBinaryMagic.size() + kTrailer) return false;
    const std::size_t trailer = bytes.size() - kTrailer;
    // The trailer holds the width of one table entry at byte 6, the number of objects at byte 8
    // and the start of the offset table at byte 24.
    const std::size_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    const std::uint64_t objects = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t table = bigEndian(bytes, trailer + 24, 8);
    // The order matters: the width is known not to be zero before the division, and the table to
    // start no later than the trailer before the subtraction. With the trailer at 100, the table
    // at 90 and a width of 2, at most 5 objects fit.
    if (offsetSize < 1 || offsetSize > 8 || table > trailer || objects > (trailer - table) / offsetSize) return false;
    for (std::uint64_t i = 0; i < objects; ++i) {
        const std::uint64_t offset = bigEndian(bytes, table + i * offsetSize, offsetSize);
        // Objects lie between the magic and the table, so the marker read next is in range.
        if (offset < kBinaryMagic.size() || offset >= table) return false;
        if (!stringObjectHoldsNoZero(bytes, offset, table)) return false;
    }
    return true;
}

std::string encode(const DefaultsValue::Dictionary& values) {
    Node root(toDictionaryNode(values));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.node, &bytes, &length);
    // When libplist hands back no buffer, the result is an empty string.
    std::string result(bytes ? bytes : "", bytes ? length : 0);
    std::free(bytes);
    return result;
}

std::optional<DefaultsValue::Dictionary> decode(std::string_view bytes, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<DefaultsValue::Dictionary> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // libplist takes a 32-bit length, and the cast below would cut a larger size short.
    if (bytes.size() > UINT32_MAX) return refuse("it is too large");
    const bool binary = bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic;
    // libplist asserts on text holding U+0000, so such lists never reach it.
    if (binary && !binaryStringsHoldNoZero(bytes)) return refuse("it is damaged or holds a zero character");
    if (!binary && bytes.find('\0') != std::string_view::npos) return refuse("it is not a property list");
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    // Owned before the checks, so every early return frees the tree.
    Node root(parsed);
    if (root.node == nullptr) return refuse("it is not a property list");
    if (plist_get_node_type(root.node) != PLIST_DICT) return refuse("its top is not a dictionary");
    if (!binary) {
        // XML can spell U+0000 as a character reference: look at it as written back.
        char* written = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(root.node, &written, &length);
        // The view points into `written`, so the buffer is freed only after the check. A failed
        // conversion counts as a refusal.
        const bool clean = written != nullptr && binaryStringsHoldNoZero(std::string_view(written, length));
        std::free(written);
        if (!clean) return refuse("it holds a zero character");
    }
    Reader reader;
    auto values = reader.dictionary(root.node, 0);
    if (!values && why) *why = reader.why;
    return values;
}

}  // namespace quorvel::plist
