#pragma once

// Symbols are hidden by default; the vector API and the back-end classes are
// exported from the plug-in binary under their full names.
#define MRV_EXPORT __attribute__((visibility("default")))
#define MRV_HIDDEN __attribute__((visibility("hidden")))
