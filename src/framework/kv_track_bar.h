#pragma once
// KVTrackBar: the page dots under a paged list. One dot per page from the
// normal picture, and a marker (the selected picture) over the dot of the
// current page, which is hidden meanwhile. The bar is placed by its centre.
//
//     KVTrackBar* dots = KVTrackBar::create();
//     dots->setSpriteFile("dotGray.png", "dotWhite.png", 0.6f, 10);
//     scroll->setPageChangedTrackbar(dots);   // count and selection follow the pages
#include "framework/kv_layer.h"

#include <string>

class KVTrackBar : public KVLayer {
  public:
    // Tag and z-order of the marker; dot i has tag i and z-order 0.
    static constexpr int kMarkerTag = -1;
    static constexpr int kMarkerZOrder = 1;

    static KVTrackBar* create();
    bool init() override;

    // Stores the pictures and the dots' scale and spacing, and rebuilds.
    void setSpriteFile(const std::string& normalFile, const std::string& selectedFile,
                       float dotScale = 1.0f, float dotSpacing = 0.0f);
    // Ignored for n <= 0; otherwise rebuilds with n dots.
    void setCount(int n);
    int getCount() const { return count_; }
    // Ignored outside 0 .. count - 1.
    void setSelectIndex(int index);
    int getSelectedIndex() const { return selectedIndex_; }

    KVTrackBar() = default;

  protected:
    ~KVTrackBar() override = default;

  private:
    void rebuild();
    void showSelection();

    int count_ = 0;
    int selectedIndex_ = -1;
    std::string normalFile_;
    std::string selectedFile_;
    float dotScale_ = 1.0f;
    float dotSpacing_ = 0.0f;
    eng::Node* marker_ = nullptr; // a child while set
};
