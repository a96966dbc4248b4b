#pragma once
// Skeleton data shared by every skeleton node made from one JSON file: the runtime's data and
// the atlas it was read with. Reference counted; the skeleton data cache holds one reference,
// each node built on it another.
#include "engine/ref.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

#include <memory>
#include <string>

class KVSkeletonData : public eng::Ref {
  public:
    // Null for null data. Not autoreleased: the caller owns the one reference.
    static KVSkeletonData* createOwned(std::shared_ptr<const skel::SkeletonData> data,
                                       std::unique_ptr<skel::Atlas> atlas);

    const std::shared_ptr<const skel::SkeletonData>& data() const { return data_; }
    const skel::Atlas* atlas() const { return atlas_.get(); }

  private:
    KVSkeletonData(std::shared_ptr<const skel::SkeletonData> data,
                   std::unique_ptr<skel::Atlas> atlas)
        : data_(std::move(data)), atlas_(std::move(atlas)) {}
    ~KVSkeletonData() override = default;

    std::shared_ptr<const skel::SkeletonData> data_;
    std::unique_ptr<skel::Atlas> atlas_;
};
