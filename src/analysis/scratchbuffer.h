#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A reader's buffer of at least `size` bytes, one per thread and per `Owner` (each reader keeps
// its own), grown when a file needs more and kept from file to file: a fresh one would cost page
// faults and clearing for every file. Its bytes are never cleared; a reader reads only what a read
// put there. The pointer stays valid until the next call with a larger size on this thread.
template <typename Owner>
std::uint8_t *ThreadScratch(std::int64_t size)
{
    thread_local std::unique_ptr<std::uint8_t[]> bytes;
    thread_local std::int64_t capacity = 0;
    if (capacity < size) {
        bytes.reset(new std::uint8_t[std::size_t(size)]);
        capacity = size;
    }
    return bytes.get();
}
