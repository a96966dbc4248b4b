/*
 * Creates layout nodes and works on finished trees. The builders set a node's kind, name and main
 * text or file, leaving the rest to the setters of Node. assignActionTags and findNode both visit
 * a parent before its children, in child order, so tags and name lookups depend only on the tree.
 * Tags have to be assigned before a timeline can be bound to a node by its tag.
 */
#include "core/layout.h"

#include <functional>
#include <set>

namespace assetgen {
namespace {
// Whatever the kind, the path lands in the same field; the writer picks the member name from the
// kind.
Node withFile(NodeKind kind, std::string name, std::string file) {
    Node n(kind, std::move(name));
    n.file = std::move(file);
    return n;
}
} // namespace

Node panel(std::string name) {
    return Node(NodeKind::Panel, std::move(name));
}
Node layer(std::string name) {
    return Node(NodeKind::Layer, std::move(name));
}
// As the root, this kind makes writeLayout set the document type to "Node" instead of "Layer".
Node singleNode(std::string name) {
    return Node(NodeKind::SingleNode, std::move(name));
}
Node sprite(std::string name, std::string file) {
    return withFile(NodeKind::Sprite, std::move(name), std::move(file));
}
Node hnSprite(std::string name, std::string file) {
    return withFile(NodeKind::HNSprite, std::move(name), std::move(file));
}
Node imageView(std::string name, std::string file) {
    return withFile(NodeKind::ImageView, std::move(name), std::move(file));
}
Node button(std::string name, std::string normalFile) {
    return withFile(NodeKind::Button, std::move(name), std::move(normalFile));
}
Node text(std::string name, std::string s) {
    Node n(NodeKind::Text, std::move(name));
    n.text = std::move(s);
    return n;
}
Node bitmapText(std::string name, std::string fntFile, std::string s) {
    Node n = withFile(NodeKind::BitmapText, std::move(name), std::move(fntFile));
    n.text = std::move(s);
    return n;
}
Node skeleton(std::string name, std::string jsonFile) {
    return withFile(NodeKind::Skeleton, std::move(name), std::move(jsonFile));
}
Node scrollView(std::string name) {
    return Node(NodeKind::ScrollView, std::move(name));
}
Node listView(std::string name) {
    return Node(NodeKind::ListView, std::move(name));
}
Node pageView(std::string name) {
    return Node(NodeKind::PageView, std::move(name));
}
Node particle(std::string name, std::string plistFile) {
    return withFile(NodeKind::Particle, std::move(name), std::move(plistFile));
}
Node nestedLayout(std::string name, std::string layoutFile) {
    return withFile(NodeKind::ProjectNode, std::move(name), std::move(layoutFile));
}
Node tiledMap(std::string name, std::string tmxFile) {
    return withFile(NodeKind::TiledMap, std::move(name), std::move(tmxFile));
}
// The ctype text is written out as given, since the kind table has none for Custom.
Node customNode(std::string name, std::string ctype) {
    Node n(NodeKind::Custom, std::move(name));
    n.customType = std::move(ctype);
    return n;
}

// Collects the explicit tags of the whole tree first, so that a generated tag cannot clash with
// one set further down. With a root and two children of which the first has tag 2, the root gets 1
// and the second child 3. Explicit tags stay as they are, even when two are equal.
void assignActionTags(Node& root) {
    std::set<int> used;
    std::function<void(const Node&)> collect = [&](const Node& n) {
        if (n.actionTag) used.insert(*n.actionTag);
        for (const Node& c : n.children)
            collect(c);
    };
    collect(root);
    int next = 1;
    std::function<void(Node&)> give = [&](Node& n) {
        if (!n.actionTag) {
            while (used.count(next))
                ++next;
            n.actionTag = next++;
        }
        for (Node& c : n.children)
            give(c);
    };
    give(root);
}

// The result points into the given tree and is valid only while that tree lives and its child
// lists stay unchanged.
const Node* findNode(const Node& root, std::string_view name) {
    if (root.name == name) return &root;
    for (const Node& c : root.children)
        if (const Node* found = findNode(c, name)) return found;
    return nullptr;
}

} // namespace assetgen
