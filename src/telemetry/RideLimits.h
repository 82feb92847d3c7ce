#pragma once

#include <cstddef>
#include <cstdint>

namespace gf {

// A ride file is read whole into memory; beyond this size it is not read at all.
inline constexpr std::int64_t MAX_RIDE_FILE_BYTES = 256LL * 1024 * 1024;

// Readers stop taking points here (23 days at one sample a second), so that a file of tiny empty
// records cannot turn into gigabytes of points.
inline constexpr std::size_t MAX_RIDE_POINTS = 2'000'000;

} // namespace gf
