/*
 * Copies a string into a fresh anonymous mapping so that its last byte sits directly before a page
 * made unreadable; `valid()` reports whether the mapping succeeded, and the destructor unmaps it.
 */
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

// Bytes that end right before a page that cannot be read: a read past their end crashes the
// test instead of passing unseen.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Whole pages for the bytes plus one more, then one guard page; e.g. with 4096-byte pages
        // and 5000 bytes: 3 data pages, 4 mapped, guard at 12288, data at 7288.
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        mappedBytes_ = (dataPages + 1) * page;
        void* map = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // On failure `base_` stays null, so `valid()` is false and `view()` is empty.
        if (map == MAP_FAILED) return;
        base_ = static_cast<char*>(map);
        char* guard = base_ + dataPages * page;
        mprotect(guard, page, PROT_NONE);
        // Empty input puts `data_` right at the guard with size 0.
        data_ = guard - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes()
    {
        if (base_) munmap(base_, mappedBytes_);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool valid() const { return base_ != nullptr; }
    std::string_view view() const { return {data_, size_}; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(data_); }
    size_t size() const { return size_; }

private:
    char* base_ = nullptr;
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mappedBytes_ = 0;
};
