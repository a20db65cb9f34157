#include "ProcessorRequirement.h"

#include "MRVBackend.h"
#include "ProductConstants.h"

bool processorRunsPlugin() noexcept { return vMRV_hasBackend(); }

std::string unsupportedProcessorMessage()
{
    // The vector library's own words name the wrong set; SSE4.1 is what it needs.
    return std::string(alternateDisplayNames[0]) + " cannot run on this processor: it needs SSE4.1";
}
