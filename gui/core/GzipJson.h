#pragma once
// Decoding of the gzip-compressed JSON documents the GUI reads: the embedded
// drawing document and the installed translations file. Pure functions; any thread.

#include <nlohmann/json.hpp>

#include <cstddef>

// The JSON document in a gzip stream (RFC 1952), or a null value when the data
// is not gzip, decompresses to more than maxGzipJsonBytes, or is not valid JSON.
// Never throws.
nlohmann::json parseGzippedJSON(const void* data, size_t size);

// Larger documents are refused: the embedded one is a few hundred kilobytes,
// and a hostile translations file must not exhaust memory by decompressing.
inline constexpr size_t maxGzipJsonBytes = size_t(32) << 20;
