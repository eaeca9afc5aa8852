#pragma once
// A scratch array that only grows: a path that runs every frame allocates once per larger size
// and never frees in between.

#include <cstddef>
#include <memory>

template <typename T>
class GrowBuffer {
public:
    // At least count elements; the contents are undefined after a growth.
    T* Reserve(size_t count) {
        if (count > capacity) {
            elements.reset(new T[count]);
            capacity = count;
        }
        return elements.get();
    }
    T* Data() const { return elements.get(); }

private:
    std::unique_ptr<T[]> elements;
    size_t capacity = 0;
};
