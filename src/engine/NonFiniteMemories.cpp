#include "NonFiniteMemories.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
    /** The bits of x − x: none for every finite x, a NaN's otherwise. Or-ed
        over many values this finds any infinity or NaN in one branch-free
        pass, which the compiler runs on whole vectors. */
    inline std::uint64_t nonFiniteBits (double x) noexcept
    {
        const double difference = x - x;
        std::uint64_t bits;
        std::memcpy (&bits, &difference, sizeof (bits));
        return bits;
    }

    inline std::uint64_t nonFiniteBits (float x) noexcept   { return nonFiniteBits ((double) x); }
}

void clearNonFiniteMemories (ChainState& state) noexcept
{
    // Why a bad output clears the whole channel: input near the float limit
    // leaves the 64-bit memories finite but far beyond what a float output
    // can carry, and they would take many blocks to decay; a non-finite
    // all-pass memory (it stays so once any output sample was not finite)
    // marks that case.
    // The records are nothing but doubles; read as one array, the compiler
    // takes them two or more at a time.
    static_assert (std::is_standard_layout_v<FilterSection>
                   && sizeof (state.sections) == 2 * numSections * 4 * sizeof (double));
    const auto* memories = reinterpret_cast<const double*> (state.sections);
    auto& allpassLastInput = state.allpassLastInput;
    auto& allpassLastOutput = state.allpassLastOutput;

    std::uint64_t nonFinite = 0;

    for (int i = 0; i < 2 * numSections * 4; ++i)
        nonFinite |= nonFiniteBits (memories[i]);

    for (int channel = 0; channel < 2; ++channel)
        nonFinite |= nonFiniteBits (allpassLastInput[channel]) | nonFiniteBits (allpassLastOutput[channel]);

    if (nonFinite == 0)
        return;

    for (int channel = 0; channel < 2; ++channel)
    {
        const bool outputWentBad = ! (std::isfinite (allpassLastInput[channel])
                                        && std::isfinite (allpassLastOutput[channel]));

        for (auto& section : state.sections[channel])
        {
            if (outputWentBad || ! (std::isfinite (section.x1) && std::isfinite (section.x2)
                                     && std::isfinite (section.y1) && std::isfinite (section.y2)))
                section = FilterSection {};
        }

        if (outputWentBad)
            allpassLastInput[channel] = allpassLastOutput[channel] = 0.0f;
    }
}
