// What a back-end's Cfg may choose besides its vector types.

enum class ClearBy
{
    memory,          // one memory zeroing of the whole array
    memoryInTwoRuns, // the block part, then the rest
    vector           // vector stores like any other kernel
};
