/*
 * Moves the data and its atlas into one counted object, so both die together.
 */
#include "framework/kv_skeleton_data.h"

KVSkeletonData* KVSkeletonData::createOwned(std::shared_ptr<const skel::SkeletonData> data,
                                            std::unique_ptr<skel::Atlas> atlas) {
    if (!data) return nullptr;
    return new KVSkeletonData(std::move(data), std::move(atlas));
}
