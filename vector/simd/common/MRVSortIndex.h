#pragma once

// Index sort shared by every back-end. It lives in a baseline translation unit
// because it uses the standard library, whose inline code must never be
// compiled with a back-end's instruction-set flags.
void mrvSortIndex(const float* a, int* index, unsigned int n, bool ascending);
void mrvSortIndex(const double* a, int* index, unsigned int n, bool ascending);
