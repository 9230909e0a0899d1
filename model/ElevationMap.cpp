#include "model/ElevationMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quarnel {

namespace {

std::uint8_t* allocated(bool zeroed)
{
    void* bytes = zeroed ? std::calloc(ElevationMap::byte_count, 1) : std::malloc(ElevationMap::byte_count);
    if (bytes == nullptr)
        throw std::bad_alloc();
    return static_cast<std::uint8_t*>(bytes);
}

}  // namespace

void ElevationMap::Free::operator()(std::uint8_t* bytes) const { std::free(bytes); }

ElevationMap::ElevationMap() : bytes_(allocated(true)) {}

// A map moved from holds no bytes; copied, it gives a map of zeros, as an empty one would.
ElevationMap::ElevationMap(const ElevationMap& other) : bytes_(allocated(other.bytes_ == nullptr))
{
    if (other.bytes_ != nullptr)
        std::memcpy(bytes_.get(), other.bytes_.get(), byte_count);
}

ElevationMap& ElevationMap::operator=(const ElevationMap& other)
{
    if (this == &other)
        return *this;
    if (bytes_ == nullptr)
        bytes_.reset(allocated(false));
    if (other.bytes_ != nullptr)
        std::memcpy(bytes_.get(), other.bytes_.get(), byte_count);
    else
        std::memset(bytes_.get(), 0, byte_count);
    return *this;
}

}  // namespace quarnel
