/*
 * Builds JSON values in memory and compares their compact dump with the expected text, then parses
 * an indented dump with the engine's reader to show that both sides agree on escapes, numbers and
 * nesting.
 */
#include "core/json_writer.h"
#include "engine/json.h"

#include <gtest/gtest.h>

namespace {
using assetgen::Json;

TEST(JsonWriter, NumbersUseTheirShortestExactForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Negative zero has to lose its sign, and a third needs sixteen digits before it reads back as
    // the same double.
    const Case cases[] = {{0.1, "0.1"},          {384, "384"},
                          {-0.0, "0"},           {100.456, "100.456"},
                          {-2.5e-7, "-2.5e-07"}, {1.0 / 3, "0.3333333333333333"}};
    for (const Case& c : cases)
        EXPECT_EQ(assetgen::formatNumber(c.value), c.text) << c.text;
}

TEST(JsonWriter, KeepsMemberOrderAndReplacesInPlace) {
    Json o = Json::object().set("b", 1).set("a", "x").set("b", 2);
    // The second set of "b" replaces the value 1 but keeps the member's place, so b still comes
    // before a.
    EXPECT_EQ(o.dump(0), R"({"b":2,"a":"x"})");
    EXPECT_EQ(Json::array().push(true).push(nullptr).push(Json::object()).dump(0),
              "[true,null,{}]");
}

TEST(JsonWriter, TextReadsBackThroughTheEngineReader) {
    // Mixes characters that JSON must escape with a two-byte UTF-8 letter; the reader has to
    // return the very same bytes.
    Json o = Json::object()
                 .set("text", "quote \" slash \\ line\nend \x01 \xc3\xa9")
                 .set("list", Json::array().push(1.5).push(-3))
                 .set("nested", Json::object().set("ok", true));
    auto doc = eng::JsonDocument::parse(o.dump(2));
    ASSERT_TRUE(doc);
    eng::JsonValue r = doc->root();
    EXPECT_EQ(r.getString("text"), "quote \" slash \\ line\nend \x01 \xc3\xa9");
    EXPECT_FLOAT_EQ(r["list"].at(0).asFloat(), 1.5f);
    EXPECT_EQ(r["list"].at(1).asInt(), -3);
    EXPECT_TRUE(r["nested"].getBool("ok"));
}

} // namespace
