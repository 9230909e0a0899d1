#pragma once

#include <QImageReader>

namespace quarnel {

// QImageReader's allocation limit is one setting for the whole process; a read sets its own for
// as long as this lives and then puts the previous one back, so that callers with other limits
// are not affected.
class AllocationLimit {
public:
    explicit AllocationLimit(int mb) : previous_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

}  // namespace quarnel
