#pragma once
// A meter channel: the key (kind, index) of one ring of a meter hub together
// with the payload type its items have, so that publisher and subscriber name
// the same channel and cannot disagree on what flows through it.
//
// Threads: a plain constant, read anywhere.

template <class Payload>
struct MeterChannel
{
    using PayloadType = Payload;

    unsigned kind;
    unsigned index;
};
