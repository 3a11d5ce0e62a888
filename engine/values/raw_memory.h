// Little-endian loads and stores at any alignment. Storage slots sit at 2-byte strides and
// compiled images carry cells byte for byte, so every field is read and written through these.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "storage layouts are little-endian");

inline uint16_t load_u16(const void* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t load_u32(const void* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline int32_t load_i32(const void* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline double load_f64(const void* p) { double v; std::memcpy(&v, p, 8); return v; }
inline void store_u16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void store_u32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void store_i32(void* p, int32_t v) { std::memcpy(p, &v, 4); }
inline void store_f64(void* p, double v) { std::memcpy(p, &v, 8); }
