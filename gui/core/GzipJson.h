#pragma once
// Decoding of the gzip-compressed JSON documents the GUI reads: the embedded
// drawing document and the installed translations file. Pure functions; any thread.

#include <nlohmann/json.hpp>

#include <cstddef>

// Larger documents are refused: the embedded one is a few hundred kilobytes,
// and a hostile translations file must not exhaust memory by decompressing.
inline constexpr size_t maxGzipJsonBytes = size_t(32) << 20;

// The installed translations file is read only up to this size (it ships at
// about 320 KB); a larger file counts as unreadable and is not read at all.
inline constexpr size_t maxTranslationsFileBytes = size_t(8) << 20;

// The JSON document in a gzip stream (RFC 1952), or a null value when the data
// is not gzip, decompresses to more than maxTextBytes, or is not valid JSON.
// Never throws.
nlohmann::json parseGzippedJSON(const void* data, size_t size, size_t maxTextBytes = maxGzipJsonBytes);
