#pragma once
// The root of what the director shows. A scene covers the design area and is
// placed by its origin.
#include "engine/node.h"

namespace eng {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

} // namespace eng
