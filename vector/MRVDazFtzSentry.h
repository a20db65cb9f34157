#pragma once

#include "MRVExport.h"

// Scope guard: sets denormals-are-zero and flush-to-zero on the calling thread
// and restores the whole control/status register on leaving the scope. Writes
// nothing at either end when both modes were already on.
class MRV_EXPORT vMRV_dazftzSentry
{
public:
    vMRV_dazftzSentry();
    ~vMRV_dazftzSentry();

    vMRV_dazftzSentry(const vMRV_dazftzSentry&) = delete;
    vMRV_dazftzSentry& operator=(const vMRV_dazftzSentry&) = delete;

private:
    long mSaved;
    long mApplied;
};
