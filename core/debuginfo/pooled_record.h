// Every entity record class takes its records from a fixed-size pool of its
// own (entity_pools.h) instead of the general heap; these declare and define
// the class-level new and delete that do so.
#pragma once

#include <cstddef>

#define QEL_POOLED_RECORD                          \
    static void* operator new(std::size_t size);   \
    static void operator delete(void* record) noexcept

#define QEL_DEFINE_POOLED_RECORD(Class, poolMember)                                    \
    void* Class::operator new(std::size_t size) {                                      \
        return ::qel::core::debuginfo::takeRecord(                                     \
            ::qel::core::debuginfo::entityPools().poolMember, size);                   \
    }                                                                                  \
    void Class::operator delete(void* record) noexcept {                               \
        ::qel::core::debuginfo::entityPools().poolMember.Free(record);                 \
    }
