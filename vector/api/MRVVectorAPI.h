#pragma once

// The vector API: vMRV_ free functions over float, double and integer arrays.
//
// Names: v = element-wise, vs/sv = vector with a scalar after/before it, an
// "s" inside a name marks a scalar operand at that place of the formula, zv =
// complex, no prefix = a reduction written through a pointer or a query.
// Arguments: inputs, outputs, the element count n, then options.
//
// Forwarders to the active back-end are inline; everything else is compiled
// into the library. All of them are exported.

#include "MRVVectorComposite.h"
#include "MRVVectorEnums.h"
#include "MRVVectorForwarding.h"
#include "MRVVectorPlatform.h"
