// The index sort: one implementation shared by every back-end. It uses the
// standard library, so it lives in a baseline-compiled file (common/) and the
// back-ends only forward to it; the permutation is the same on every back-end.

struct Sort
{
    template <class T> static void vSortIndex(const T* a, int* index, unsigned n, bool ascending)
    {
        mrvSortIndex(a, index, n, ascending);
    }
};
