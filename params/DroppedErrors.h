#pragma once
// The errors that callback boundaries catch and cannot hand on (a frame, a
// paint, a host's call, a worker's job): counted, with the newest one's place
// and message kept for the diagnostics report. Recording neither locks, waits
// nor allocates; when two threads record at once both are counted and the
// kept message is one of theirs, whole.
//
// Threads: record, recordCurrentException and count on any thread
// (recordCurrentException only inside a catch block); lastMessage on any
// thread but the audio thread, since it builds a string. The record is one per
// process, shared by every instance of the plug-in in it.

#include <cstdint>
#include <string>

namespace DroppedErrors
{
// Counts an error caught at place (a string that outlives the call; the code
// location, such as "render frame") and keeps "place: message" (message may
// be null), cut to what the record holds.
void record(const char* place, const char* message) noexcept;

// Inside a catch block: records the exception being handled, with its what()
// when it is a std::exception.
void recordCurrentException(const char* place) noexcept;

// The errors recorded since the process started.
uint64_t count() noexcept;

// "place: message" of the newest recorded error, shortened to well-formed
// UTF-8 (a message cut inside a character loses that character); empty
// before the first.
std::string lastMessage();
} // namespace DroppedErrors
