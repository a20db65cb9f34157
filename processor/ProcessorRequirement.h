#pragma once
// Whether this machine's processor can run the plug-in, and what the formats
// say when it cannot. The vector library picks its back-end when the module
// loads and finds none below SSE4.1; then no instance may be made, and each
// format refuses to make one with this message instead of letting an error
// reach the host. Any thread.

#include <string>

bool processorRunsPlugin() noexcept;

// "Mrv Plinthwave 3 cannot run on this processor: it needs SSE4.1"
std::string unsupportedProcessorMessage();
