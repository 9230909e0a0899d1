#pragma once

#include <QImageReader>

namespace quarnel {

// The most one decoded picture may take, for every reader in the program.
inline constexpr int kAllocationLimitMb = 256;

// QImageReader's allocation limit is one setting for the whole process, read by every reader on
// every thread (the windows decode tiles while a height picture is read beside them), so it is
// set once, before the first read, and never changed again. Each reader holds its pictures to its
// own smaller size before decoding: tiles by their GIF's outline, other pictures by their header.
inline void set_allocation_limit_once()
{
    static const bool set = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
        return true;
    }();
    static_cast<void>(set);
}

}  // namespace quarnel
