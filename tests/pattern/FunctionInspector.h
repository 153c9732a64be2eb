// Lets tests compose a Function of chosen transforms and fields, and look at what Init made.
#pragma once

#include "Functions.h"

#include <List.h>

#include <cmath>
#include <vector>

class FunctionInspector {
public:
    static BList& Transforms(Function& function) { return *function.preCalcs_; }
    static BList& Fields(Function& function) { return *function.postCalcs_; }

    static void Add(Function& function, PreCalc* transform) { Transforms(function).AddItem(transform); }
    static void Add(Function& function, PostCalc* field) { Fields(function).AddItem(field); }

    static PreCalc* TransformAt(Function& function, int32 index)
    {
        return static_cast<PreCalc*>(Transforms(function).ItemAt(index));
    }
    static PostCalc* FieldAt(Function& function, int32 index)
    {
        return static_cast<PostCalc*>(Fields(function).ItemAt(index));
    }
};

// A field that remembers where it was sampled and answers a fixed value.
class RecordingField : public PostCalc {
public:
    struct Sample {
        float x;
        float y;
    };

    explicit RecordingField(std::vector<Sample>* samples, float value = 0)
        : samples_(samples)
        , value_(value)
    {
    }
    float Calculate(float x, float y) override
    {
        if (samples_ != nullptr)
            samples_->push_back({ x, y });
        return value_;
    }

private:
    std::vector<Sample>* samples_;
    float value_;
};

// Bitwise float comparison helpers: values are expected to be reproducible to the bit.
inline uint32 FloatBits(float value)
{
    uint32 bits;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    return bits;
}
