#pragma once
// A plain layer: a node the size of the design area, placed by its origin.
// Colour and gradient layers build on it.
#include "engine/node.h"

namespace eng {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

} // namespace eng
