/*
 * Reads and writes go through the one shared PreferenceStore, addressed by application id and key.
 * PreferenceValue keeps that address and turns a stored value into text or an int, checking first
 * its type and then its length or range. Reads and writes through a record overwrite its ok flag,
 * so a caller must look at it before the next access.
 */
#include "Preferences.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr size_t stringBufferSize = 8192; // bytes, including the terminating NUL
} // namespace

std::string makePreferencesAppID(const std::string& suffix)
{
    const std::string makerDomain = MRV_PREFERENCES_APP_ID;
    return suffix.empty() ? makerDomain : makerDomain + "." + suffix;
}

bool copyPreferenceValue(const std::string& applicationId, const std::string& key, PreferenceStore::Type type,
                         PreferenceStore::Value& out)
{
    const auto value = PreferenceStore::shared().read(applicationId, key);
    // A value of another type counts as missing, and out stays untouched on failure.
    if (!value || value->type != type)
        return false;
    out = *value;
    return true;
}

void setPreferenceValue(const std::string& applicationId, const std::string& key, PreferenceStore::Value value)
{
    PreferenceStore::shared().write(applicationId, key, std::move(value));
}

void synchronizePreferences(const std::string& applicationId) { PreferenceStore::shared().synchronize(applicationId); }

PreferenceValue::PreferenceValue(std::string applicationId_, std::string key_)
    : key(std::move(key_)), applicationId(std::move(applicationId_))
{
}

std::string PreferenceValue::readString()
{
    PreferenceStore::Value value;
    ok = copyPreferenceValue(applicationId, key, PreferenceStore::Type::string, value);
    if (!ok)
        return {};
    std::string text = value.data.get<std::string>();
    // The text ends at its first NUL, as a C string would.
    text.resize(std::min(text.size(), text.find('\0')));
    // Measured after the cut at the NUL: 8191 bytes pass, 8192 fail.
    if (text.size() >= stringBufferSize)
    {
        ok = false;
        return {};
    }
    return text;
}

int PreferenceValue::readInt()
{
    PreferenceStore::Value value;
    ok = copyPreferenceValue(applicationId, key, PreferenceStore::Type::integer, value);
    if (!ok)
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    if (value.data.is_number_integer())
    {
        // Tested first because is_number_integer accepts unsigned values too, and one beyond
        // int64_t would turn negative below. 3000000000 gives 2147483647 with ok false.
        if (value.data.is_number_unsigned())
        {
            const uint64_t n = value.data.get<uint64_t>();
            ok = n <= uint64_t(highest);
            return ok ? int(n) : std::numeric_limits<int>::max();
        }
        const int64_t n = value.data.get<int64_t>();
        ok = n >= int64_t(lowest) && n <= int64_t(highest);
        return ok ? int(n) : (n < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
    }
    const double d = value.data.get<double>();
    // Even a whole number stored as floating point, such as 3.0, reads with ok false.
    ok = false;
    // fmax ignores a NaN operand, so without this test NaN would come out as -2147483648.
    if (std::isnan(d))
        return 0;
    // Limited before the cast, since converting an out-of-range double to int is undefined; 2.9
    // gives 2, 1e12 gives 2147483647.
    return int(std::trunc(std::fmin(std::fmax(d, lowest), highest)));
}

PreferenceValue& PreferenceValue::writeInt(int value)
{
    setPreferenceValue(applicationId, key, {PreferenceStore::Type::integer, value});
    ok = true;
    return *this;
}

PreferenceValue& PreferenceValue::writeString(const std::string& value)
{
    setPreferenceValue(applicationId, key, {PreferenceStore::Type::string, value});
    ok = true;
    return *this;
}
