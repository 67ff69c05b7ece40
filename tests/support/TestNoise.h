#pragma once

// The noise tests and benchmarks feed the product: a linear congruential generator, so every
// machine and compiler makes the same numbers (the standard library's distributions do not),
// uniform in [-0.5, 0.5) in steps of 2^-24.

class TestNoise
{
public:
    explicit TestNoise(unsigned seed) noexcept : state_(seed) {}

    double Next() noexcept
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / (1 << 24) - 0.5;
    }

private:
    unsigned state_;
};
