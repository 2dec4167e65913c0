// The IO card of the motion platform: eight input bits and eight output bits.
#pragma once

/// Bit k of a word is input (or output) k + 1. Thread: any; the card serialises its own traffic.
class CLksCard {
public:
    virtual ~CLksCard() = default;
    /// The input bits; false when the card cannot be read.
    virtual bool ReadInput(int& word) = 0;
    /// Sets the output bits; false when the write failed.
    virtual bool WriteOutput(int word) = 0;
    /// The output bits last written.
    virtual int GetOutBits() = 0;
};
