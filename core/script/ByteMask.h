#pragma once

#include <cstddef>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wevel {

// Bit i is set when byte `at + i` of `text` is a blank where the client cuts
// words (a space, a tab or a carriage return), for the 16 bytes from `at`,
// which must all lie within `text`. World lines are cut into words at runs
// of blanks with this.
inline unsigned blankMask16(std::string_view text, std::size_t at)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    return static_cast<unsigned>(_mm_movemask_epi8(blanks));
#else
    unsigned mask = 0;
    for (std::size_t i = 0; i < 16; ++i)
        mask |= static_cast<unsigned>(text[at + i] == ' ' || text[at + i] == '\t' || text[at + i] == '\r') << i;
    return mask;
#endif
}

// The number of bytes of `text` equal to `c`, 16 at a time.
inline std::size_t countByte(std::string_view text, char c)
{
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Matches are summed per byte lane (a match is -1, so subtract), and the
    // lanes are added up before any of them can pass 255.
    const __m128i wanted = _mm_set1_epi8(c);
    while (text.size() - at >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && text.size() - at >= 16; ++round, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; at < text.size(); ++at)
        count += text[at] == c;
    return count;
}

} // namespace wevel
