#include <gtest/gtest.h>

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/entity_pools.h"
#include "core/symbols/string_arena.h"

namespace {

using qel::core::debuginfo::entityPools;

TEST(EntityPools, RecordsComeFromTheirClassPoolAndGoBackToIt) {
    auto* first = new CVMemberVariable;
    EXPECT_GE(entityPools().memberVariables.chunkCount(), 1u);
    delete first;
    auto* again = new CVMemberVariable;
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(first));  // head of the free list
    // A plain variable takes its slot from another pool.
    auto* plain = new CVVariableImpl;
    EXPECT_NE(static_cast<void*>(plain), static_cast<void*>(again));
    delete plain;
    delete again;
}

// A class derived without a pool of its own would not fit its base's slots.
struct LargerType : CVBaseType {
    char extra[256] = {};
};

TEST(EntityPools, ARecordLargerThanItsPoolSlotIsRefused) {
    EXPECT_THROW(delete new LargerType, std::bad_alloc);
}

TEST(EntityPools, CopyPoolsEmptyWholesaleOnceTheCopiesAreGone) {
    qel::core::CStringArena arena;
    CVBaseType source(TypeKind::kInt, 4, true);
    auto* copy = new CVTypeCopy(source, arena);
    EXPECT_GE(entityPools().typeCopies.chunkCount(), 1u);
    delete copy;
    qel::core::debuginfo::releaseCopyPools();
    EXPECT_EQ(entityPools().typeCopies.chunkCount(), 0u);
    auto* fresh = new CVTypeCopy(source, arena);  // from a fresh chunk
    EXPECT_EQ(entityPools().typeCopies.chunkCount(), 1u);
    delete fresh;
}

}  // namespace
