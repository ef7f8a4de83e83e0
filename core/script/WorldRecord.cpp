/*
 * Stores a world's eight values back to back with the running end of each, so value i spans from
 * end(i - 1) to end(i). Values totalling at most 48 bytes live in the record with one-byte ends,
 * larger ones on the heap with four-byte ends. allocate makes that choice anew on every rewrite,
 * so a record that shrinks moves back into itself. set rebuilds all the values on each change.
 */
#include "WorldRecord.h"

#include "ShortCopy.h"

#include <cstring>
#include <string>

namespace wevel {

namespace {
// Indexed by WorldKey, so the names must stay in the enum's order.
constexpr std::array<std::string_view, kWorldKeyCount> kKeyNames = {
    "Type", "World", "Character", "Pass", "Host", "Port", "UseProxy", "UseFile"};
} // namespace

std::string_view worldKeyName(WorldKey key)
{
    return kKeyNames[static_cast<std::size_t>(key)];
}

std::optional<WorldKey> worldKeyFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name)
            return static_cast<WorldKey>(i);
    return std::nullopt;
}

// The inline part is 8 ends and 48 bytes, 56 in all; the heap part is smaller with 8-byte
// pointers, and the four small fields fill the remaining 8.
static_assert(sizeof(WorldRecord) == 64, "a million worlds take 64 MB of records");

WorldRecord::WorldRecord(const std::array<std::string_view, kWorldKeyCount>& values, std::uint8_t keys)
    : WorldRecord()
{
    std::size_t total = 0;
    for (auto v : values)
        total += v.size();
    std::size_t at = 0;
    if (total <= kInline) {
        // Most worlds: straight into the record, with no test of where the
        // values go for each of them.
        for (unsigned i = 0; i < kWorldKeyCount; ++i) {
            copyShort(inline_.data + at, values[i].data(), values[i].size());
            at += values[i].size();
            // "tiny", "x" and six empty values give ends 4, 5, 5, 5, 5, 5, 5, 5.
            inline_.end[i] = static_cast<std::uint8_t>(at);
        }
    } else {
        char* out = allocate(total);
        for (unsigned i = 0; i < kWorldKeyCount; ++i) {
            copyShort(out + at, values[i].data(), values[i].size());
            at += values[i].size();
            setEnd(i, at);
        }
    }
    present_ = keys;
}

WorldRecord::WorldRecord(const WorldRecord& other) : WorldRecord()
{
    char* out = allocate(other.size());
    if (other.size() > 0)
        std::memcpy(out, other.bytes(), other.size());
    for (unsigned i = 0; i < kWorldKeyCount; ++i)
        setEnd(i, other.end(i));
    present_ = other.present_;
    touched_ = other.touched_;
    source_ = other.source_;
}

WorldRecord::WorldRecord(WorldRecord&& other) noexcept : WorldRecord()
{
    takeFrom(other);
}

WorldRecord& WorldRecord::operator=(const WorldRecord& other)
{
    if (this != &other) {
        // The copy is made first, so this record stays as it was if allocation throws.
        WorldRecord copy(other);
        takeFrom(copy);
    }
    return *this;
}

WorldRecord& WorldRecord::operator=(WorldRecord&& other) noexcept
{
    if (this != &other)
        takeFrom(other);
    return *this;
}

void WorldRecord::takeFrom(WorldRecord& other) noexcept
{
    release();
    if (other.onHeap_)
        heap_ = other.heap_;
    else
        inline_ = other.inline_;
    onHeap_ = other.onHeap_;
    present_ = other.present_;
    touched_ = other.touched_;
    source_ = other.source_;
    // The record taken from is left empty.
    other.onHeap_ = false;
    other.inline_ = {};
    other.present_ = 0;
    other.touched_ = false;
    other.source_ = kNoSource;
}

char* WorldRecord::allocate(std::size_t size)
{
    // Frees the old heap bytes, so a caller must first copy anything it still needs, as set does;
    // the ends start at zero.
    release();
    if (size <= kInline) {
        inline_ = {};
        return inline_.data;
    }
    heap_ = {{}, new char[size]};
    onHeap_ = true;
    return heap_.data;
}

void WorldRecord::setEnd(unsigned i, std::size_t end)
{
    if (onHeap_)
        heap_.end[i] = static_cast<std::uint32_t>(end);
    else
        inline_.end[i] = static_cast<std::uint8_t>(end);
}

void WorldRecord::release()
{
    if (onHeap_)
        delete[] heap_.data;
    onHeap_ = false;
}

std::string_view WorldRecord::value(WorldKey key) const
{
    const unsigned i = index(key);
    const std::size_t b = begin(i);
    // A key never set has begin equal to end and reads as ""; the view points into this record and
    // is invalid after the next set, remove or assignment.
    return std::string_view(bytes() + b, end(i) - b);
}

void WorldRecord::set(WorldKey key, std::string_view value)
{
    // Build the new values aside: `value` may point into this record.
    const unsigned k = index(key);
    std::array<std::size_t, kWorldKeyCount> ends;
    for (unsigned i = 0; i < kWorldKeyCount; ++i)
        ends[i] = end(i);
    std::string joined(bytes(), size());
    const std::size_t b = begin(k);
    joined.replace(b, ends[k] - b, value);
    // Only ends from k on move, by the new length minus the old: setting Character to "xy" where
    // World is "abc" and the rest are empty turns ends 0, 3, 3, … into 0, 3, 5, 5, ….
    for (unsigned i = k; i < kWorldKeyCount; ++i)
        ends[i] = ends[i] + value.size() - (end(k) - b);
    const std::uint8_t present = present_ | static_cast<std::uint8_t>(1u << k);

    char* out = allocate(joined.size());
    if (!joined.empty())
        std::memcpy(out, joined.data(), joined.size());
    for (unsigned i = 0; i < kWorldKeyCount; ++i)
        setEnd(i, ends[i]);
    present_ = present;
    touched_ = true;
}

void WorldRecord::remove(WorldKey key)
{
    set(key, {});
    // set has already marked the record touched, and that stays after the bit is cleared.
    present_ = static_cast<std::uint8_t>(present_ & ~(1u << index(key)));
}

bool WorldRecord::operator==(const WorldRecord& other) const
{
    if (present_ != other.present_)
        return false;
    for (unsigned i = 0; i < kWorldKeyCount; ++i)
        if (end(i) != other.end(i))
            return false;
    // Equal ends mean equal sizes, so memcmp covers both records.
    return std::memcmp(bytes(), other.bytes(), size()) == 0;
}

WorldRecord makeEditorWorld(std::string_view type, std::string_view world, std::string_view character,
                            std::string_view pass, std::string_view host, std::string_view port)
{
    WorldRecord r;
    // The other five keys are set even when empty, so they count as present, and the result is
    // touched.
    if (!type.empty())
        r.set(WorldKey::Type, type);
    r.set(WorldKey::World, world);
    r.set(WorldKey::Character, character);
    r.set(WorldKey::Pass, pass);
    r.set(WorldKey::Host, host);
    r.set(WorldKey::Port, port);
    return r;
}

} // namespace wevel
