// The interface's virtual-table order is a binary contract: one row per slot,
// with its exact signature (a wrong signature does not compile, a reordered
// declaration fails).

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "MRVSIMD.h"

namespace
{
// On the Itanium C++ ABI a pointer to a virtual member holds 1 + its byte
// offset in the virtual table.
template <class P>
long slotOf(P member)
{
    // The copy below moves the whole member pointer into two longs, so the sizes have to agree
    // exactly: a larger pointer would be read in part, and a smaller one would be read past its
    // end. The check depends on P and is therefore made for each member type that the table passes
    // in, at compile time. A platform with another size of member pointer stops here instead of
    // producing meaningless slot numbers.
    static_assert(sizeof(P) == 2 * sizeof(long));
    // On this ABI the first word describes the function and the second is the adjustment applied
    // to the object pointer before the call. The first is all that is needed to find a slot, so
    // the second is copied along and then ignored. Both stay uninitialised until the copy fills
    // them, which is why nothing may read them before it.
    long words[2];
    // The language offers no cast from a pointer to member to an integer, so the bytes of the
    // object are copied instead. Reading them through a long pointer would break the aliasing
    // rules, while memcpy is allowed for a trivially copyable type such as this. The length is
    // that of the destination, which the assertion above has made equal to that of the source.
    std::memcpy(words, &member, sizeof words);
    // Removing the 1 leaves the byte offset, and dividing by the size of a table entry turns it
    // into an index. With 8-byte pointers, slot 43 lies at offset 344 and is stored as 345, so
    // (345 - 1) / 8 = 43. For a member that is not virtual the first word is the address of its
    // code, so the result would be a number unrelated to any row and the comparison in the test
    // would fail. The cast to long keeps the division signed, as sizeof alone would make it
    // unsigned.
    return (words[0] - 1) / long(sizeof(void*));
}

// One row of the contract: the index a method must have, a label for messages, and the index
// measured from the class. The rows are filled by position, so the order of the fields matters.
// The first and last have the same type, and exchanging them would still compile but would swap
// the expected and the actual number in a failure report.
struct Slot
{
    // The required index is written out by hand rather than derived from the row's position, and
    // the test compares against this number alone. Moving a row within the table therefore changes
    // nothing, but changing its number changes the contract. The numbers run from 0 to 144 with
    // each used once, and this has to be kept by hand when rows are edited, since the test checks
    // the number of rows and not that their indexes differ.
    long slot;
    // Printed when a row fails and used for nothing else; the method is chosen by the expression
    // in the third field, so the two have to be kept in step by hand. Overloads share a label,
    // vMul for example standing on six rows, so the label alone does not identify the signature.
    // The expected index printed next to it does.
    const char* name;
    // Computed by slotOf while the table is initialised, from the member pointer alone. No object
    // of the interface is created and no operation is called, so the value describes the
    // declaration order in MRVSIMD.h and does not depend on a back-end or on the processor.
    long actual;
};

// Each static_cast selects one overload by its full type: parameters, return type and const must
// all match a declaration, otherwise the row does not compile. Most operations take two slots,
// float before double, but vBiquadProcess has double first, and some have extra overloads, such as
// the int forms of vMul at 69 and 70. Inserting a virtual method shifts whatever follows it: one
// placed before the float vClip would move that from 43 to 44. A method added after slot 144 moves
// none of these rows, so it needs its own row and a higher count in the test.
const Slot kSlots[] = {
    {0, "vBiquadProcess", slotOf(static_cast<void (MRVSIMD::*)(double*, unsigned int, double const*, double*, unsigned int) const>(&MRVSIMD::vBiquadProcess))},
    {1, "vBiquadProcess", slotOf(static_cast<void (MRVSIMD::*)(float*, unsigned int, float const*, float*, unsigned int) const>(&MRVSIMD::vBiquadProcess))},
    {2, "getAlignment", slotOf(static_cast<unsigned int (MRVSIMD::*)() const>(&MRVSIMD::getAlignment))},
    {3, "getIsAligned", slotOf(static_cast<bool (MRVSIMD::*)(float const*) const>(&MRVSIMD::getIsAligned))},
    {4, "getIsAligned", slotOf(static_cast<bool (MRVSIMD::*)(double const*) const>(&MRVSIMD::getIsAligned))},
    {5, "getNumParallel", slotOf(static_cast<unsigned int (MRVSIMD::*)(float const*) const>(&MRVSIMD::getNumParallel))},
    {6, "getNumParallel", slotOf(static_cast<unsigned int (MRVSIMD::*)(double const*) const>(&MRVSIMD::getNumParallel))},
    {7, "mean", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::mean))},
    {8, "mean", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::mean))},
    {9, "meanSq", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::meanSq))},
    {10, "meanSq", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::meanSq))},
    {11, "sumSq", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::sumSq))},
    {12, "sumSq", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::sumSq))},
    {13, "svDiv", slotOf(static_cast<void (MRVSIMD::*)(float, float const*, float*, unsigned int) const>(&MRVSIMD::svDiv))},
    {14, "svDiv", slotOf(static_cast<void (MRVSIMD::*)(double, double const*, double*, unsigned int) const>(&MRVSIMD::svDiv))},
    {15, "vAbs", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vAbs))},
    {16, "vAbs", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vAbs))},
    {17, "vAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vAdd))},
    {18, "vAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vAdd))},
    {19, "vAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vAdd))},
    {20, "vAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vAdd))},
    {21, "vAddMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vAddMul))},
    {22, "vAddMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vAddMul))},
    {23, "vComplexToReal", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, float*, unsigned int) const>(&MRVSIMD::vComplexToReal))},
    {24, "vComplexToReal", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, double*, unsigned int) const>(&MRVSIMD::vComplexToReal))},
    {25, "vComplexToReal", slotOf(static_cast<void (MRVSIMD::*)(MRVComplex<float> const*, float*, float*, unsigned int) const>(&MRVSIMD::vComplexToReal))},
    {26, "vComplexToReal", slotOf(static_cast<void (MRVSIMD::*)(MRVComplex<double> const*, double*, double*, unsigned int) const>(&MRVSIMD::vComplexToReal))},
    {27, "vConv", slotOf(static_cast<void (MRVSIMD::*)(float const*, int, float const*, int, float*, int, unsigned int, unsigned int) const>(&MRVSIMD::vConv))},
    {28, "vConv", slotOf(static_cast<void (MRVSIMD::*)(double const*, int, double const*, int, double*, int, unsigned int, unsigned int) const>(&MRVSIMD::vConv))},
    {29, "vCopySign", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vCopySign))},
    {30, "vCopySign", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vCopySign))},
    {31, "vCrossfade", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vCrossfade))},
    {32, "vCrossfade", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vCrossfade))},
    {33, "vDiv", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vDiv))},
    {34, "vDiv", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vDiv))},
    {35, "dotProduct", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::dotProduct))},
    {36, "dotProduct", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::dotProduct))},
    {37, "dotProduct2", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, float*, unsigned int) const>(&MRVSIMD::dotProduct2))},
    {38, "dotProduct2", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, double*, unsigned int) const>(&MRVSIMD::dotProduct2))},
    {39, "getDAZFTZMask", slotOf(static_cast<long (MRVSIMD::*)() const>(&MRVSIMD::getDAZFTZMask))},
    {40, "getCSR", slotOf(static_cast<long (MRVSIMD::*)() const>(&MRVSIMD::getCSR))},
    {41, "setCSR", slotOf(static_cast<void (MRVSIMD::*)(long) const>(&MRVSIMD::setCSR))},
    {42, "setDAZFTZ", slotOf(static_cast<void (MRVSIMD::*)(bool) const>(&MRVSIMD::setDAZFTZ))},
    {43, "vClip", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float, float*, unsigned int) const>(&MRVSIMD::vClip))},
    {44, "vClip", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double, double*, unsigned int) const>(&MRVSIMD::vClip))},
    {45, "vClr", slotOf(static_cast<void (MRVSIMD::*)(float*, unsigned int) const>(&MRVSIMD::vClr))},
    {46, "vClr", slotOf(static_cast<void (MRVSIMD::*)(double*, unsigned int) const>(&MRVSIMD::vClr))},
    {47, "vDownsample", slotOf(static_cast<void (MRVSIMD::*)(float const*, int, float const*, unsigned int, float*, unsigned int) const>(&MRVSIMD::vDownsample))},
    {48, "vDownsample", slotOf(static_cast<void (MRVSIMD::*)(double const*, int, double const*, unsigned int, double*, unsigned int) const>(&MRVSIMD::vDownsample))},
    {49, "vDownsample2", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, int, float const*, unsigned int, float*, float*, unsigned int) const>(&MRVSIMD::vDownsample2))},
    {50, "vDownsample2", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, int, double const*, unsigned int, double*, double*, unsigned int) const>(&MRVSIMD::vDownsample2))},
    {51, "vFill", slotOf(static_cast<void (MRVSIMD::*)(float*, float, unsigned int) const>(&MRVSIMD::vFill))},
    {52, "vFill", slotOf(static_cast<void (MRVSIMD::*)(double*, double, unsigned int) const>(&MRVSIMD::vFill))},
    {53, "vFloor", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vFloor))},
    {54, "vFloor", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vFloor))},
    {55, "vFrac", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vFrac))},
    {56, "vFrac", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vFrac))},
    {57, "vInterpQuad", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vInterpQuad))},
    {58, "vInterpQuad", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vInterpQuad))},
    {59, "vMax", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMax))},
    {60, "vMax", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMax))},
    {61, "vMaxMag", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMaxMag))},
    {62, "vMaxMag", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMaxMag))},
    {63, "vMidSide", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, float*, unsigned int, bool) const>(&MRVSIMD::vMidSide))},
    {64, "vMidSide", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, double*, unsigned int, bool) const>(&MRVSIMD::vMidSide))},
    {65, "vMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vMul))},
    {66, "vMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vMul))},
    {67, "vMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMul))},
    {68, "vMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMul))},
    {69, "vMul", slotOf(static_cast<void (MRVSIMD::*)(int const*, float const*, int*, unsigned int) const>(&MRVSIMD::vMul))},
    {70, "vMul", slotOf(static_cast<void (MRVSIMD::*)(int const*, double const*, int*, unsigned int) const>(&MRVSIMD::vMul))},
    {71, "vMulAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMulAdd))},
    {72, "vMulAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMulAdd))},
    {73, "vMulMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMulMul))},
    {74, "vMulMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMulMul))},
    {75, "vMulMulAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMulMulAdd))},
    {76, "vMulMulAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMulMulAdd))},
    {77, "vMulMulSub", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMulMulSub))},
    {78, "vMulMulSub", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMulMulSub))},
    {79, "vMulSub", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vMulSub))},
    {80, "vMulSub", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vMulSub))},
    {81, "vNeg", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vNeg))},
    {82, "vNeg", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vNeg))},
    {83, "vPoly", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, unsigned int, float*, unsigned int) const>(&MRVSIMD::vPoly))},
    {84, "vPoly", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, unsigned int, double*, unsigned int) const>(&MRVSIMD::vPoly))},
    {85, "vRec", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vRec))},
    {86, "vRec", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vRec))},
    {87, "vsDiv", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float*, unsigned int) const>(&MRVSIMD::vsDiv))},
    {88, "vsDiv", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double*, unsigned int) const>(&MRVSIMD::vsDiv))},
    {89, "vSignSplit", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, float*, unsigned int, bool) const>(&MRVSIMD::vSignSplit))},
    {90, "vSignSplit", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, double*, unsigned int, bool) const>(&MRVSIMD::vSignSplit))},
    {91, "vSortIndex", slotOf(static_cast<void (MRVSIMD::*)(float const*, int*, unsigned int, bool) const>(&MRVSIMD::vSortIndex))},
    {92, "vSortIndex", slotOf(static_cast<void (MRVSIMD::*)(double const*, int*, unsigned int, bool) const>(&MRVSIMD::vSortIndex))},
    {93, "vSub", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vSub))},
    {94, "vSub", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vSub))},
    {95, "vsAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float*, unsigned int) const>(&MRVSIMD::vsAdd))},
    {96, "vsAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double*, unsigned int) const>(&MRVSIMD::vsAdd))},
    {97, "vsAdd", slotOf(static_cast<void (MRVSIMD::*)(int const*, int, int*, unsigned int) const>(&MRVSIMD::vsAdd))},
    {98, "vsMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float*, unsigned int) const>(&MRVSIMD::vsMul))},
    {99, "vsMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double*, unsigned int) const>(&MRVSIMD::vsMul))},
    {100, "vsMul", slotOf(static_cast<void (MRVSIMD::*)(int const*, int, int*, unsigned int) const>(&MRVSIMD::vsMul))},
    {101, "vsMulAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float const*, float*, unsigned int) const>(&MRVSIMD::vsMulAdd))},
    {102, "vsMulAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double const*, double*, unsigned int) const>(&MRVSIMD::vsMulAdd))},
    {103, "vsMulsAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float, float*, unsigned int) const>(&MRVSIMD::vsMulsAdd))},
    {104, "vsMulsAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double, double*, unsigned int) const>(&MRVSIMD::vsMulsAdd))},
    {105, "vsMulsMulAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float const*, float, float*, unsigned int) const>(&MRVSIMD::vsMulsMulAdd))},
    {106, "vsMulsMulAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double const*, double, double*, unsigned int) const>(&MRVSIMD::vsMulsMulAdd))},
    {107, "vSubMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float*, unsigned int) const>(&MRVSIMD::vSubMul))},
    {108, "vSubMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double*, unsigned int) const>(&MRVSIMD::vSubMul))},
    {109, "vSubsMul", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float, float*, unsigned int) const>(&MRVSIMD::vSubsMul))},
    {110, "vSubsMul", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double, double*, unsigned int) const>(&MRVSIMD::vSubsMul))},
    {111, "vSq", slotOf(static_cast<void (MRVSIMD::*)(float*, unsigned int) const>(&MRVSIMD::vSq))},
    {112, "vSq", slotOf(static_cast<void (MRVSIMD::*)(double*, unsigned int) const>(&MRVSIMD::vSq))},
    {113, "vSq", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vSq))},
    {114, "vSq", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vSq))},
    {115, "vSwap", slotOf(static_cast<void (MRVSIMD::*)(float*, float*, unsigned int) const>(&MRVSIMD::vSwap))},
    {116, "vSwap", slotOf(static_cast<void (MRVSIMD::*)(double*, double*, unsigned int) const>(&MRVSIMD::vSwap))},
    {117, "vTabi", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float, float const*, unsigned int, float*, unsigned int) const>(&MRVSIMD::vTabi))},
    {118, "vTabi", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double, double const*, unsigned int, double*, unsigned int) const>(&MRVSIMD::vTabi))},
    {119, "vTabiExtrp", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float, float const*, unsigned int, float*, unsigned int) const>(&MRVSIMD::vTabiExtrp))},
    {120, "vTabiExtrp", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double, double const*, unsigned int, double*, unsigned int) const>(&MRVSIMD::vTabiExtrp))},
    {121, "vThreshold", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float*, unsigned int) const>(&MRVSIMD::vThreshold))},
    {122, "vThreshold", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double*, unsigned int) const>(&MRVSIMD::vThreshold))},
    {123, "vThreshSignedConst", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float, float*, unsigned int) const>(&MRVSIMD::vThreshSignedConst))},
    {124, "vThreshSignedConst", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double, double*, unsigned int) const>(&MRVSIMD::vThreshSignedConst))},
    {125, "vSignedThreshold", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float*, unsigned int) const>(&MRVSIMD::vSignedThreshold))},
    {126, "vSignedThreshold", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double*, unsigned int) const>(&MRVSIMD::vSignedThreshold))},
    {127, "vTri", slotOf(static_cast<void (MRVSIMD::*)(float const*, float, float, float*, unsigned int) const>(&MRVSIMD::vTri))},
    {128, "vTri", slotOf(static_cast<void (MRVSIMD::*)(double const*, double, double, double*, unsigned int) const>(&MRVSIMD::vTri))},
    {129, "vTriNorm", slotOf(static_cast<void (MRVSIMD::*)(float const*, float*, unsigned int) const>(&MRVSIMD::vTriNorm))},
    {130, "vTriNorm", slotOf(static_cast<void (MRVSIMD::*)(double const*, double*, unsigned int) const>(&MRVSIMD::vTriNorm))},
    {131, "zvAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float const*, float*, float*, unsigned int) const>(&MRVSIMD::zvAdd))},
    {132, "zvAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double const*, double*, double*, unsigned int) const>(&MRVSIMD::zvAdd))},
    {133, "zvMul", slotOf(static_cast<void (MRVSIMD::*)(MRVComplex<float> const*, MRVComplex<float> const*, MRVComplex<float>*, unsigned int) const>(&MRVSIMD::zvMul))},
    {134, "zvMul", slotOf(static_cast<void (MRVSIMD::*)(MRVComplex<double> const*, MRVComplex<double> const*, MRVComplex<double>*, unsigned int) const>(&MRVSIMD::zvMul))},
    {135, "zvMul", slotOf(static_cast<void (MRVSIMD::*)(MRVSplitComplex<float> const*, MRVSplitComplex<float> const*, MRVSplitComplex<float> const*, unsigned int) const>(&MRVSIMD::zvMul))},
    {136, "zvMul", slotOf(static_cast<void (MRVSIMD::*)(MRVSplitComplex<double> const*, MRVSplitComplex<double> const*, MRVSplitComplex<double> const*, unsigned int) const>(&MRVSIMD::zvMul))},
    {137, "zvMul", slotOf(static_cast<void (MRVSIMD::*)(MRVSplitComplex<float>*, MRVSplitComplex<float> const*, unsigned int) const>(&MRVSIMD::zvMul))},
    {138, "zvMul", slotOf(static_cast<void (MRVSIMD::*)(MRVSplitComplex<double>*, MRVSplitComplex<double> const*, unsigned int) const>(&MRVSIMD::zvMul))},
    {139, "zvMulAdd", slotOf(static_cast<void (MRVSIMD::*)(MRVComplex<float> const*, MRVComplex<float> const*, MRVComplex<float>*, unsigned int) const>(&MRVSIMD::zvMulAdd))},
    {140, "zvMulAdd", slotOf(static_cast<void (MRVSIMD::*)(MRVComplex<double> const*, MRVComplex<double> const*, MRVComplex<double>*, unsigned int) const>(&MRVSIMD::zvMulAdd))},
    {141, "zvMulAdd", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float const*, float*, float*, unsigned int) const>(&MRVSIMD::zvMulAdd))},
    {142, "zvMulAdd", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double const*, double*, double*, unsigned int) const>(&MRVSIMD::zvMulAdd))},
    {143, "zvMulAdd2", slotOf(static_cast<void (MRVSIMD::*)(float const*, float const*, float const*, float const*, float const*, float const*, float*, float*, float*, float*, unsigned int) const>(&MRVSIMD::zvMulAdd2))},
    {144, "zvMulAdd2", slotOf(static_cast<void (MRVSIMD::*)(double const*, double const*, double const*, double const*, double const*, double const*, double*, double*, double*, double*, unsigned int) const>(&MRVSIMD::zvMulAdd2))},
};

// Compares the measured order with the contract in three steps: the object layout at compile time,
// then the number of rows, then each row. Callers built against the interface reach a method by
// its index, so a changed index would make them call a different method, possibly with other
// parameter types, without any error at link time. A failure here is therefore a reason to restore
// the order of the declarations, not to renumber the rows.
TEST(SlotOrder, EveryOperationSitsInItsSlot)
{
    // An object the size of one pointer has room for the virtual-table pointer and nothing more. A
    // non-static data member would make it larger, and so would a second base class with a table
    // of its own, in which case a slot number alone would no longer identify a method. Static
    // members and non-virtual functions do not affect the size and are not noticed here.
    static_assert(sizeof(MRVSIMD) == sizeof(void*), "the interface has no data members");
    // The last index is 144 and counting starts at 0, hence 145 rows. Deleting a row would leave
    // the others passing, and this count is what reveals it. It must be raised together with the
    // table when an operation is added. The unsigned literal matches the unsigned result of
    // std::size and avoids a comparison of mixed signs. Being an EXPECT, a wrong count is reported
    // and the rows are still checked.
    EXPECT_EQ(std::size(kSlots), 145u);
    // The loop goes on after a mismatch, so the pattern of failures shows what changed. One
    // inserted method makes all rows from that point on fail with an actual index one too high,
    // and the lowest failing slot marks the place. Two exchanged neighbours fail on just their own
    // two rows: if the float and double vMax changed places, row 59 would report 60 and row 60
    // would report 59.
    for (const Slot& s : kSlots)
        EXPECT_EQ(s.actual, s.slot) << s.name;
}

} // namespace
