#pragma once
// Typed string and integer preferences in a preferences domain: the maker-wide
// domain shared by the maker's products, or a product domain formed from it.
// For rare reads and writes on the message thread, never on the audio thread.

#include "PreferenceStore.h"

#include <string>

// The maker-wide domain for an empty suffix, otherwise that domain, "." and the suffix.
std::string makePreferencesAppID(const std::string& suffix);

// One value in one domain, for one read or write. ok holds the result of the
// last read or write through this record.
class PreferenceValue
{
public:
    PreferenceValue(std::string applicationId, std::string key);

    // The stored text; "" with ok false when there is no text under the key or
    // it does not fit the 8192-byte buffer (8191 bytes and the terminator).
    std::string readString();
    // The stored number; 0 with ok false when there is none. A number that is
    // not a 32-bit integer reads with ok false and the value converted (a
    // fraction truncated, a value beyond the range limited to it).
    int readInt();

    PreferenceValue& writeInt(int value);
    PreferenceValue& writeString(const std::string& value);

    std::string key;
    std::string applicationId;
    bool ok = false;
};

// The name the editor code uses for one preference value.
using PrefType = PreferenceValue;

// The shared read step: true when a value of the expected type is stored.
bool copyPreferenceValue(const std::string& applicationId, const std::string& key, PreferenceStore::Type type,
                         PreferenceStore::Value& out);
// The shared write step; reaches the disk at the next synchronisation.
void setPreferenceValue(const std::string& applicationId, const std::string& key, PreferenceStore::Value value);
// Writes the domain's pending changes to disk and re-reads it; the result is not reported.
void synchronizePreferences(const std::string& applicationId);
