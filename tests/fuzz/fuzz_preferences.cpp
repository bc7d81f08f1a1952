// Any bytes as the preferences file: the loader must refuse or accept without
// crashing, and whatever it accepts must save and load back to the same
// values (reals compared bit for bit, so that NaN equals itself).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "linux/PlistCodec.h"

namespace {

using quorvel::DefaultsValue;

bool same(const DefaultsValue& a, const DefaultsValue& b);

bool sameDictionary(const DefaultsValue::Dictionary& a, const DefaultsValue::Dictionary& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || !same(x->second, y->second)) return false;
    }
    return true;
}

bool same(const DefaultsValue& a, const DefaultsValue& b) {
    if (a.storage.index() != b.storage.index()) return false;
    if (const auto* x = a.getIf<double>()) return std::memcmp(x, b.getIf<double>(), sizeof(double)) == 0;
    if (const auto* x = a.getIf<DefaultsValue::Array>()) {
        const auto& y = b.as<DefaultsValue::Array>();
        if (x->size() != y.size()) return false;
        for (std::size_t i = 0; i < x->size(); ++i) {
            if (!same((*x)[i], y[i])) return false;
        }
        return true;
    }
    if (const auto* x = a.getIf<DefaultsValue::Dictionary>()) return sameDictionary(*x, b.as<DefaultsValue::Dictionary>());
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto loaded = quorvel::plist::decode(bytes);
    if (!loaded) return 0;
    const auto reloaded = quorvel::plist::decode(quorvel::plist::encode(*loaded));
    if (!reloaded || !sameDictionary(*loaded, *reloaded)) std::abort();
    return 0;
}
