#include "linux/PlistDefaultsStore.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "linux/AtomicFile.h"
#include "linux/XdgPaths.h"
#include "platform/Log.h"

namespace quorvel {
namespace {

// Owns one libplist node tree.
struct Node {
    plist_t node = nullptr;
    explicit Node(plist_t n) : node(n) {}
    ~Node() {
        if (node) plist_free(node);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

plist_t toNode(const DefaultsValue& value);

plist_t toDictionaryNode(const DefaultsValue::Dictionary& values) {
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : values) plist_dict_set_item(dict, key.c_str(), toNode(value));
    return dict;
}

plist_t toNode(const DefaultsValue& value) {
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
                return plist_new_string(v.c_str());
            } else if constexpr (std::is_same_v<T, DefaultsValue::Bytes>) {
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<T, DefaultsValue::Array>) {
                plist_t array = plist_new_array();
                for (const auto& element : v) plist_array_append_item(array, toNode(element));
                return array;
            } else {
                return toDictionaryNode(v);
            }
        },
        value.storage);
}

std::optional<DefaultsValue> fromNode(plist_t node);

std::optional<DefaultsValue::Dictionary> fromDictionaryNode(plist_t node) {
    DefaultsValue::Dictionary values;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    if (iter == nullptr) return values;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (item == nullptr) {
            std::free(key);
            break;
        }
        // Types the store has no value for (dates, UIDs) are left out.
        if (auto value = fromNode(item); value && key) values[key] = std::move(*value);
        std::free(key);
    }
    std::free(iter);
    return values;
}

std::optional<DefaultsValue> fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return DefaultsValue(v != 0);
        }
        case PLIST_UINT: {
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return DefaultsValue(static_cast<std::int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return DefaultsValue(v);
        }
        case PLIST_STRING: {
            char* v = nullptr;
            plist_get_string_val(node, &v);
            DefaultsValue value(std::string(v ? v : ""));
            std::free(v);
            return value;
        }
        case PLIST_DATA: {
            char* v = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &v, &length);
            DefaultsValue::Bytes bytes(v, v + (v ? length : 0));
            std::free(v);
            return DefaultsValue(std::move(bytes));
        }
        case PLIST_ARRAY: {
            DefaultsValue::Array array;
            const std::uint32_t size = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < size; ++i) {
                if (auto element = fromNode(plist_array_get_item(node, i))) array.push_back(std::move(*element));
            }
            return DefaultsValue(std::move(array));
        }
        case PLIST_DICT:
            if (auto dict = fromDictionaryNode(node)) return DefaultsValue(std::move(*dict));
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::string folderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

PlistDefaultsStore::PlistDefaultsStore(std::string path, std::shared_ptr<Log> log)
    : path_(std::move(path)), log_(std::move(log)) {
    load();
}

std::string PlistDefaultsStore::defaultPath(const std::string& bundleIdentifier) {
    return xdg::configHome() + "/quorvel/" + bundleIdentifier + ".plist";
}

std::string PlistDefaultsStore::encode(const DefaultsValue::Dictionary& values) {
    Node root(toDictionaryNode(values));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.node, &bytes, &length);
    std::string result(bytes ? bytes : "", bytes ? length : 0);
    std::free(bytes);
    return result;
}

std::optional<DefaultsValue::Dictionary> PlistDefaultsStore::decode(const std::string& bytes) {
    static const std::string magic = "bplist00";
    if (bytes.compare(0, magic.size(), magic) != 0 || bytes.size() > UINT32_MAX) return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    Node root(parsed);
    if (root.node == nullptr || plist_get_node_type(root.node) != PLIST_DICT) return std::nullopt;
    return fromDictionaryNode(root.node);
}

void PlistDefaultsStore::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // no file yet: an empty store
    std::ostringstream content;
    content << in.rdbuf();
    if (auto values = decode(content.str())) {
        replaceAll(std::move(*values));
        return;
    }
    // Kept for whoever wants to look at it; never overwritten.
    std::string aside = path_ + ".unreadable-" + std::to_string(std::time(nullptr));
    for (int n = 2; exists(aside); ++n) aside = path_ + ".unreadable-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        setAsidePath_ = aside;
        log_->log("\u26A0\uFE0F The preferences file " + path_ + " could not be read; kept as " + aside +
                  ", starting with empty preferences");
    } else {
        log_->log("\u26A0\uFE0F The preferences file " + path_ + " could not be read nor set aside (" +
                  errnoText(errno) + "); starting with empty preferences");
    }
}

std::optional<PlatformError> PlistDefaultsStore::save() {
    std::lock_guard lock(saveMutex_);
    if (auto error = xdg::createPrivateDirectories(folderOf(path_))) return error;
    return writeFileAtomically(path_, encode(snapshot()), 0600);
}

void PlistDefaultsStore::didChange() {
    if (auto error = save()) log_->log("\u274C Could not save the preferences: " + error->description);
}

}  // namespace quorvel
