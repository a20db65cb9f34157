#pragma once
// Display data sent from the DSP to the displays, and the reader's view of the
// rings that carry it.

class MeterData
{
public:
    virtual ~MeterData() = default;

protected:
    MeterData() = default;
    MeterData(const MeterData&) = default;
    MeterData& operator=(const MeterData&) = default;
};

// What the reading side of a ring offers. Called on the reader's thread only.
class DataStore
{
public:
    virtual ~DataStore() = default;
    virtual bool isEmpty() const = 0;
    // The oldest item; meaningful only when the store is not empty.
    virtual const MeterData& front() const = 0;
    // Drops the oldest item.
    virtual void pop() = 0;
    virtual unsigned numAvailable() const = 0;

    // Identifies the payload type, so that a producer can check it cheaply.
    const void* payloadType() const { return mPayloadType; }

protected:
    explicit DataStore(const void* payloadType) : mPayloadType(payloadType) {}

private:
    const void* mPayloadType;
};

// One distinct address per payload type, compared instead of a dynamic_cast on
// the audio thread.
template <class T>
inline const char meterPayloadTag = 0;
