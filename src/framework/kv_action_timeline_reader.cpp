// Reading a layout file's animation data into a KVActionTimeline: one timeline
// per animated property of a node, keyframes by property, named ranges.
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/timeline.h"
#include "engine/timeline_frames.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_inner_action_frame.h"
#include "framework/kv_layout_values.h"

#include <string_view>
#include <vector>

namespace {

constexpr const char* kTag = "KVUtils";

using FrameReader = eng::TimelineFrame* (*)(const eng::JsonValue&);

// One row of the table that maps a property's text to the function reading its keyframes.
// Supporting another property takes a new row and a reader for its frame kind.
struct PropertyReader {
    std::string_view property;
    FrameReader read;
};

// The readers return different frame classes, and pointers to such functions do not convert to the
// single FrameReader type. Each instantiation wraps one reader in a function with the common
// signature, and the return statement does the conversion to the base class.
template <class Frame, Frame* (*Read)(const eng::JsonValue&)>
eng::TimelineFrame* asFrame(const eng::JsonValue& object) {
    return Read(object);
}

// The "Property" texts of the format and their keyframe kinds.
const PropertyReader kReaders[] = {
    {"VisibleForFrame", asFrame<eng::VisibleFrame, KVActionTimeline::readVisibleFrame>},
    {"Position", asFrame<eng::PositionFrame, KVActionTimeline::readPositionFrame>},
    {"Scale", asFrame<eng::ScaleFrame, KVActionTimeline::readScaleFrame>},
    {"RotationSkew", asFrame<eng::RotationSkewFrame, KVActionTimeline::readRotationSkewFrame>},
    {"CColor", asFrame<eng::ColorFrame, KVActionTimeline::readColorFrame>},
    {"FrameEvent", asFrame<eng::EventFrame, KVActionTimeline::readEventFrame>},
    {"FileData", asFrame<eng::TextureFrame, KVActionTimeline::readTextureFrame>},
    {"Alpha", asFrame<eng::AlphaFrame, KVActionTimeline::readAlphaFrame>},
    {"AnchorPoint", asFrame<eng::AnchorPointFrame, KVActionTimeline::readAnchorPointFrame>},
    {"ZOrder", asFrame<eng::ZOrderFrame, KVActionTimeline::readZOrderFrame>},
    {"ActionValue", asFrame<KVInnerActionFrame, KVActionTimeline::readInnerActionFrame>},
};

// Compares the whole text, case included, row by row. The null result for an unknown property is
// what makes readTimeline give up on that timeline.
FrameReader readerFor(std::string_view property) {
    for (const auto& reader : kReaders)
        if (reader.property == property) return reader.read;
    return nullptr;
}

// Fills in the fields common to all keyframe kinds and hands back the same pointer with its own
// type, so each reader can end with one return statement.
template <class Frame>
Frame* withEasing(Frame* frame, const eng::JsonValue& object) {
    KVActionTimeline::readFrameEasingData(frame, object);
    return frame;
}

} // namespace

void KVActionTimeline::readFrameEasingData(eng::TimelineFrame* frame,
                                           const eng::JsonValue& object) {
    if (!frame) return;
    frame->setFrameIndex(object.getInt("FrameIndex", 0));
    // A frame that does not mention tweening is tweened; only an explicit false turns it off.
    frame->setTween(object.getBool("Tween", true));
    frame->setTweenType(object["EasingData"].getInt("Type", 0));
    std::vector<float> params;
    // The points are flattened in file order. For example, the points (0.2, 0) and (0.8, 1) become
    // the list 0.2, 0, 0.8, 1. A missing coordinate counts as 0, which keeps the x and y values
    // paired.
    for (auto entry : object["Points"]) {
        params.push_back(entry.value.getFloat("X", 0));
        params.push_back(entry.value.getFloat("Y", 0));
    }
    frame->setEasingParams(std::move(params));
}

eng::VisibleFrame* KVActionTimeline::readVisibleFrame(const eng::JsonValue& object) {
    eng::VisibleFrame* frame = eng::VisibleFrame::create();
    // A keyframe without a value shows the node, so hiding has to be stated in the file.
    frame->setVisible(object.getBool("Value", true));
    return withEasing(frame, object);
}

eng::PositionFrame* KVActionTimeline::readPositionFrame(const eng::JsonValue& object) {
    eng::PositionFrame* frame = eng::PositionFrame::create();
    frame->setPosition({kvlayout::readCut(object, "X"), kvlayout::readCut(object, "Y")});
    return withEasing(frame, object);
}

eng::ScaleFrame* KVActionTimeline::readScaleFrame(const eng::JsonValue& object) {
    eng::ScaleFrame* frame = eng::ScaleFrame::create();
    frame->setScale(kvlayout::readCut(object, "X"), kvlayout::readCut(object, "Y"));
    return withEasing(frame, object);
}

eng::RotationSkewFrame* KVActionTimeline::readRotationSkewFrame(const eng::JsonValue& object) {
    eng::RotationSkewFrame* frame = eng::RotationSkewFrame::create();
    frame->setRotation(kvlayout::readCut(object, "X"), kvlayout::readCut(object, "Y"));
    return withEasing(frame, object);
}

eng::ColorFrame* KVActionTimeline::readColorFrame(const eng::JsonValue& object) {
    eng::ColorFrame* frame = eng::ColorFrame::create();
    frame->setColor(kvlayout::readColor(object["Color"]));
    return withEasing(frame, object);
}

eng::EventFrame* KVActionTimeline::readEventFrame(const eng::JsonValue& object) {
    eng::EventFrame* frame = eng::EventFrame::create();
    frame->setEvent(object["Value"].asStdString());
    return withEasing(frame, object);
}

eng::TextureFrame* KVActionTimeline::readTextureFrame(const eng::JsonValue& object) {
    eng::TextureFrame* frame = eng::TextureFrame::create();
    const eng::JsonValue file = object["TextureFile"];
    const std::string path(file.getString("Path"));
    if (file.getString("Type") == "Normal") {
        // Resolved once, along the search paths in effect now (the language folder).
        std::string full = eng::FileUtils::instance().fullPathForFilename(path);
        // If the search finds nothing, the path is kept as the file gives it, so the frame still
        // names its picture.
        frame->setTextureName(full.empty() ? path : std::move(full));
    } else {
        // A frame of a sheet: "Path" names the frame, "Plist" the sheet's list,
        // which is read now when the frame is not known yet.
        const std::string plist(file.getString("Plist"));
        auto& frames = eng::SpriteFrameCache::instance();
        // The tests run from left to right and stop early: the sheet is read only when the frame
        // has a name, is not in the cache yet and a list is given. The warning therefore appears
        // only after an attempted read has failed.
        if (!path.empty() && !frames.spriteFrameByName(path) && !plist.empty() &&
            !frames.addSpriteFramesWithFile(plist))
            ENG_WARN(kTag, "%s: cannot read the sheet \"%s\" of the frame \"%s\"",
                     "readTextureFrame", plist.c_str(), path.c_str());
        // The name is set even when the sheet could not be read, so the keyframe keeps its place
        // and its easing in the timeline.
        frame->setTextureName(path);
    }
    return withEasing(frame, object);
}

eng::AlphaFrame* KVActionTimeline::readAlphaFrame(const eng::JsonValue& object) {
    eng::AlphaFrame* frame = eng::AlphaFrame::create();
    // Without a value the keyframe is fully opaque.
    frame->setAlpha(kvlayout::readByte(object, "Value", 255));
    return withEasing(frame, object);
}

eng::AnchorPointFrame* KVActionTimeline::readAnchorPointFrame(const eng::JsonValue& object) {
    eng::AnchorPointFrame* frame = eng::AnchorPointFrame::create();
    frame->setAnchorPoint({kvlayout::readCut(object, "X"), kvlayout::readCut(object, "Y")});
    return withEasing(frame, object);
}

eng::ZOrderFrame* KVActionTimeline::readZOrderFrame(const eng::JsonValue& object) {
    eng::ZOrderFrame* frame = eng::ZOrderFrame::create();
    frame->setZOrder(object.getInt("Value", 0));
    return withEasing(frame, object);
}

KVInnerActionFrame* KVActionTimeline::readInnerActionFrame(const eng::JsonValue& object) {
    KVInnerActionFrame* frame = KVInnerActionFrame::create();
    const std::string_view type = object.getString("InnerActionType");
    // Any text other than the two loop kinds, a missing one included, gives a single frame.
    frame->setInnerActionType(type == "LoopAction"     ? eng::InnerActionType::Loop
                              : type == "NoLoopAction" ? eng::InnerActionType::NoLoop
                                                       : eng::InnerActionType::SingleFrame);
    // The frame index and the animation name are both stored whatever the type is, so neither
    // depends on the type having been recognised. A missing name means the range of all
    // animations.
    frame->setSingleFrameIndex(object.getInt("SingleFrameIndex", 0));
    // The editor's key, spelt as it writes it.
    frame->setAnimationName(
        std::string(object.getString("CurrentAniamtionName", eng::kAllAnimationsName)));
    return withEasing(frame, object);
}

// Picks one reader for the whole timeline, since all its keyframes belong to the same property.
// The lookup comes before anything is created, so an unknown property costs no object. Keyframes
// are added in the order of the file and are not sorted here.
eng::Timeline* KVActionTimeline::readTimeline(const eng::JsonValue& object) {
    FrameReader read = readerFor(object.getString("Property"));
    if (!read) return nullptr;
    eng::Timeline* timeline = eng::Timeline::create();
    timeline->setActionTag(object.getInt("ActionTag", 0));
    for (auto entry : object["Frames"])
        if (eng::TimelineFrame* frame = read(entry.value)) timeline->addFrame(frame);
    return timeline;
}

// Builds the timeline in three steps: length and speed, then the property timelines, then the
// named ranges. The ranges are read from the content object itself, beside the animation and not
// inside it. As an example of the length, a duration of 30 frames at speed 0.5 plays for one
// second, because 60 frames a second times 0.5 is 30.
KVActionTimeline* KVActionTimeline::createActionTimeline(const eng::JsonValue& content) {
    const eng::JsonValue animation = content["Animation"];
    // A missing duration reads as 0 and so ends in the null result below; callers must expect null
    // for layouts that do not move.
    const int duration = animation.getInt("Duration", 0);
    if (duration < 1) return nullptr;
    KVActionTimeline* action = create();
    action->setDuration(duration);
    action->setTimeSpeed(animation.getFloat("Speed", 1.0f));
    // A timeline with an unknown property is left out, and the rest of the animation still loads.
    for (auto entry : animation["Timelines"])
        if (eng::Timeline* timeline = readTimeline(entry.value)) action->addTimeline(timeline);
    for (auto entry : content["AnimationList"]) {
        const eng::JsonValue info = entry.value;
        // Start and end are taken as written, without a check against the duration or against each
        // other.
        action->addAnimationInfo({std::string(info.getString("Name")), info.getInt("StartIndex", 0),
                                  info.getInt("EndIndex", 0)});
    }
    return action;
}
