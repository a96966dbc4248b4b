#pragma once
// Layout tests: the framework fixture with the sample pack as the asset root
// and a fresh folder in front of it for small layout files written by a test
// (which may name the pack's pictures, fonts and skeletons).
#include "engine/file_utils.h"
#include "framework/kv_layer_json.h"
#include "framework_fixture.h"
#include "support/temp_dir.h"

#include <fstream>
#include <string>
#include <vector>

namespace frameworktest {

class LayoutTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        auto& files = eng::FileUtils::instance();
        savedRoot_ = files.assetRoot();
        savedPaths_ = files.searchPaths();
        files.setAssetRoot(KV_ASSET_DIR);
        files.setSearchPaths({dir.str() + "/"});
    }
    void TearDown() override {
        auto& files = eng::FileUtils::instance();
        files.setAssetRoot(savedRoot_);
        files.setSearchPaths(savedPaths_);
        FrameworkTest::TearDown();
    }

    // Writes a file into the test's folder; answers its name there.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return name;
    }

    // A current-format file around a root node object and optional animation members.
    static std::string layout2x(const std::string& root, const std::string& animation = {}) {
        std::string content = "\"ObjectData\": " + root;
        if (!animation.empty()) content += ", " + animation;
        return "{\"Content\": {\"Content\": {" + content + "}}}";
    }

    // Loads a layout and adds it to the running scene, as rooms do.
    KVLayerJson* load(const std::string& file) {
        KVLayerJson* layout = KVLayerJson::create(file);
        if (layout) scene->addChild(layout);
        return layout;
    }

    testsupport::TempDir dir;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

} // namespace frameworktest
