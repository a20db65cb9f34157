#pragma once

// Options of the vector API. Each is tested only against its first enumerator,
// so every non-zero value acts like the second one; the fixed underlying type
// makes any int a valid value.

enum vMRV_vMidSide_Mode : int
{
    vMRV_vMidSide_Encode = 0, // left/right to mid/side, scaled by 0.5
    vMRV_vMidSide_Decode = 1  // mid/side to left/right, sum and difference
};

enum vMRV_vSortIndex_Type : int
{
    vMRV_vSortIndex_Ascending = 0,
    vMRV_vSortIndex_Descending = 1
};

enum vMRV_Index_Location : int
{
    vMRV_Index_First = 0, // index of the first occurrence
    vMRV_Index_Last = 1   // index of the last occurrence
};

enum vMRV_RoundingMode : int
{
    vMRV_RoundingMode_Truncate = 0, // toward zero
    vMRV_RoundingMode_Nearest = 1   // to nearest, halves to even
};

enum vMRV_vHann_Type : int
{
    vMRV_vHann_UnityGain = 0, // window scaled by 2
    vMRV_vHann_Standard = 1   // window as computed
};
