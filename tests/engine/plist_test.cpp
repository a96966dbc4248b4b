/*
 * Checks the reading of property lists into typed values, and the unpacking of a picture embedded
 * in one: base64 text to bytes, then zlib or gzip inflation. The plist helper wraps a body in the
 * usual header, and parsePlist turns it into a tree of PlistValue whose lookups answer fallbacks
 * when something is missing. Broken input has to come back as a missing value or false. Files are
 * found through the shared FileUtils instance, so a test that adds a search path has to clear it
 * again.
 */
#include "engine/base64.h"
#include "engine/file_utils.h"
#include "engine/inflate.h"
#include "engine/plist.h"
#include "engine/xml_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {
using eng::parsePlist;
using eng::PlistValue;
using Type = eng::PlistValue::Type;

// A literal passed here ends at its first zero byte, because the view measures it as a C string.
// The PNG signature used below has none, so all 8 bytes arrive.
std::vector<unsigned char> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<unsigned char> compress(const std::vector<unsigned char>& in, bool gzip) {
    z_stream s{};
    // 15 asks for the largest window in a zlib wrapper; adding 16 swaps that for a gzip wrapper.
    deflateInit2(&s, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the stream's settings, so it comes after the init. A buffer of that
    // size lets one deflate call finish.
    std::vector<unsigned char> out(deflateBound(&s, in.size()) + 32);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Depth 2 gives two opening and two closing tags. The result is well formed at any depth, so a
// refusal can only be about the nesting.
std::string nestedArrays(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s;
}

// The body goes in unescaped and unchecked, which lets tests pass cut or invalid markup.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>";
}

TEST(Plist, ReadsEveryKindOfValue) {
    std::string error;
    PlistValue root = parsePlist(plist(R"(<dict>
        <key>name</key><string> spaced &amp; "quoted" </string>
        <key>count</key><integer>-42</integer>
        <key>big</key><integer>9000000000</integer>
        <key>ratio</key><real>0.125</real>
        <key>yes</key><true/>
        <key>no</key><false/>
        <key>when</key><date>2011-06-09T15:12:59Z</date>
        <key>blob</key><data>
            SGVsbG8s
            IHdvcmxk
        </data>
        <key>list</key><array><integer>1</integer><string>two</string><array/><dict/></array>
        <key>empty</key><string/>
        <key>nested</key><dict><key>deep</key><dict><key>x</key><real>1e3</real></dict></dict>
    </dict>)"),
                                 &error);
    ASSERT_TRUE(root.isDict()) << error;
    EXPECT_EQ(root.size(), 11u);
    EXPECT_EQ(root.getString("name"), " spaced & \"quoted\" ");
    EXPECT_EQ(root.getInt("count"), -42);
    EXPECT_EQ(root["big"].asInt64(), 9000000000);
    // Too large for 32 bits, so the value stops at the maximum and does not wrap round.
    EXPECT_EQ(root["big"].asInt(), INT32_MAX);
    EXPECT_DOUBLE_EQ(root["ratio"].asDouble(), 0.125);
    EXPECT_TRUE(root.getBool("yes"));
    // The fallback is the opposite of the stored value, so false can only have come from the file.
    EXPECT_FALSE(root.getBool("no", true));
    EXPECT_EQ(root["when"].type(), Type::Date);
    // Seconds since 1970 in UTC: 15134 whole days make 1307577600, and 15:12:59 adds 54779.
    EXPECT_DOUBLE_EQ(root["when"].asDate(), 1307632379.0);
    // The data element is split over two indented lines, so white space inside the base64 text has
    // to be skipped.
    EXPECT_EQ(root["blob"].asData(), bytesOf("Hello, world"));
    const PlistValue& list = root["list"];
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.at(0).asInt(), 1);
    EXPECT_EQ(list.at(1).asString(), "two");
    EXPECT_TRUE(list.at(2).isArray());
    EXPECT_TRUE(list.at(3).isDict());
    EXPECT_EQ(list.at(3).size(), 0u);
    EXPECT_TRUE(root["empty"].isString());
    // An empty string that is present wins over the fallback.
    EXPECT_EQ(root.getString("empty", "x"), "");
    EXPECT_FLOAT_EQ(root["nested"]["deep"].getFloat("x"), 1000.0f);

    // Entries in file order; positions reach dict values too.
    std::vector<std::string> keys;
    for (const auto& [key, value] : root.entries())
        keys.push_back(key);
    EXPECT_EQ(keys.front(), "name");
    EXPECT_EQ(keys.back(), "nested");
    EXPECT_EQ(root.at(1).asInt(), -42);

    // Missing things answer fallbacks, never fail.
    EXPECT_FALSE(root["nope"]["deeper"].exists());
    EXPECT_EQ(root["nope"].asInt(7), 7);
    EXPECT_EQ(root["list"].at(99).asString("fb"), "fb");
    // The key exists but its text is no number, so the fallback answers here too.
    EXPECT_EQ(root["name"].asInt(-1), -1);
    EXPECT_TRUE(root["name"].asData().empty());
    EXPECT_EQ(root.at(5).asDate(-1), -1);
}

// Editors write numbers in every form; particle loaders read them all as numbers.
TEST(Plist, NumbersReadAcrossKinds) {
    PlistValue d = parsePlist(plist(R"(<dict>
        <key>asText</key><string>12.5</string>
        <key>intText</key><string>+7</string>
        <key>word</key><string>YES</string>
        <key>realInt</key><real>3</real>
        <key>intReal</key><integer>2.9</integer>
        <key>inf</key><real>inf</real>
        <key>flag</key><true/>
        <key>dup</key><integer>1</integer><key>dup</key><integer>2</integer>
    </dict>)"));
    ASSERT_TRUE(d.isDict());
    EXPECT_FLOAT_EQ(d.getFloat("asText"), 12.5f);
    // The same text read as a whole number loses its fraction, 12.5 becoming 12.
    EXPECT_EQ(d.getInt("asText"), 12);
    EXPECT_EQ(d.getInt("intText"), 7);
    EXPECT_TRUE(d.getBool("word"));
    // YES counts as a true flag but not as a number.
    EXPECT_EQ(d.getInt("word", -1), -1);
    EXPECT_EQ(d.getInt("realInt"), 3);
    // The tag decides the type even when the text has a fraction, and the value is cut from 2.9 to
    // 2.
    EXPECT_EQ(d["intReal"].type(), Type::Integer);
    EXPECT_EQ(d.getInt("intReal"), 2);
    EXPECT_EQ(d.getInt("inf"), INT32_MAX);
    EXPECT_FLOAT_EQ(d.getFloat("flag"), 1.0f);
    EXPECT_EQ(d.getInt("dup"), 1); // the first of a repeated key
}

TEST(Plist, BrokenInputGivesAMissingValueAndAReason) {
    // Besides broken markup, the list holds values that are well formed XML but bad for their
    // kind, such as month 13 or base64 with the wrong padding. It also has plists with no root
    // value or two, and arrays nested 150 deep.
    const std::string cases[] = {
        "",
        "not xml at all",
        "bplist00\x01\x02",
        plist("<dict><key>a</key><integer>1</integer>"),              // cut short
        plist("<dict><key>a</key></dict>"),                           // key without value
        plist("<dict><string>a</string><integer>1</integer></dict>"), // value without key
        plist("<dict><key>a</key><float>1</float></dict>"),           // unknown kind
        plist("<integer>12abc</integer>"),
        plist("<real>one</real>"),
        plist("<date>yesterday</date>"),
        plist("<date>2011-13-09T15:12:59Z</date>"),
        plist("<data>@@@@</data>"),
        plist("<data>QQ=</data>"),
        plist(""),
        plist("<true/><false/>"),
        plist(nestedArrays(150)),
    };
    for (const auto& text : cases) {
        // A fresh string for each case, so a reason left by an earlier one cannot hide a silent
        // failure.
        std::string error;
        PlistValue v = parsePlist(text, &error);
        EXPECT_FALSE(v.exists()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Plist, BareValuesAndFilesThroughTheSearchPaths) {
    // A value without the surrounding plist element is accepted as the root.
    EXPECT_EQ(parsePlist("<array><string>a</string></array>").size(), 1u);

    testsupport::TempDir dir;
    auto& files = eng::FileUtils::instance();
    // A path file: "points" of three brace points joined by "|", "curves" of indices.
    ASSERT_TRUE(files.writeFile(dir.file("particles/letter.plist"), plist(R"(<dict>
        <key>points</key><array>
            <string>{10,20}|{5,5}|{15,35}</string>
            <string>{30,40}|{25,35}|{35,45}</string>
        </array>
        <key>curves</key><array><string>0,1</string></array>
    </dict>)")));
    ASSERT_TRUE(files.writeFile(dir.file("particles/broken.plist"), "<plist><dict>"));
    // Put in front, so the relative names below are looked up in this directory before any other
    // search path.
    files.addSearchPath(dir.str(), /*front=*/true);
    PlistValue path = eng::readPlistFile("particles/letter.plist");
    EXPECT_EQ(path["points"].size(), 2u);
    EXPECT_EQ(path["points"].at(1).asString(), "{30,40}|{25,35}|{35,45}");
    EXPECT_EQ(path["curves"].at(0).asString(), "0,1");

    testsupport::LogCapture log;
    std::string error;
    EXPECT_FALSE(eng::readPlistFile("particles/absent.plist", &error).exists());
    EXPECT_FALSE(error.empty());
    // No error string is passed this time, so the log has to name the file.
    EXPECT_FALSE(eng::readPlistFile("particles/broken.plist").exists());
    EXPECT_TRUE(log.contains("particles/broken.plist"));

    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(files.writeFile(dir.file("configXml/Message.xml"),
                                "<XML_TABLE><row key=\"tips:love\" text=\"hi\"/></XML_TABLE>"));
    ASSERT_TRUE(eng::loadXmlFile("configXml/Message.xml", doc));
    EXPECT_STREQ(doc.FirstChildElement("XML_TABLE")->FirstChildElement("row")->Attribute("text"),
                 "hi");
    EXPECT_FALSE(eng::loadXmlFile("particles/broken.plist", doc, &error));
    EXPECT_FALSE(eng::loadXmlFile("configXml/none.xml", doc));
    // The instance outlives this test and the directory does not, so the path must not stay behind
    // for later tests.
    files.setSearchPaths({});
}

// A particle file's picture: base64 of gzip (or zlib) data inside "textureImageData".
TEST(PlistData, EmbeddedCompressedPicturesInflate) {
    std::vector<unsigned char> picture;
    // Values run from 0 to 250 and repeat every 251 bytes: index 8 gives 248, and index 9 gives
    // 279 - 251 = 28. The repetition makes the data compress well.
    for (int i = 0; i < 5000; ++i)
        picture.push_back(static_cast<unsigned char>(i * 31 % 251));
    for (bool gzip : {true, false}) {
        auto packed = compress(picture, gzip);
        std::string b64 = eng::encodeBase64(packed.data(), packed.size());
        PlistValue particle =
            parsePlist(plist("<dict><key>textureImageData</key><data>" + b64 + "</data></dict>"));
        const auto& data = particle["textureImageData"].asData();
        // Stops here if the base64 or plist step changed a byte, so a later failure points at the
        // inflating.
        ASSERT_EQ(data, packed);
        EXPECT_TRUE(eng::looksCompressed(data.data(), data.size()));
        std::vector<unsigned char> out;
        ASSERT_TRUE(eng::inflateBytes(data.data(), data.size(), out));
        EXPECT_EQ(out, picture);
    }
    // A plain picture must not be taken for compressed data.
    const auto png = bytesOf("\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(eng::looksCompressed(png.data(), png.size()));

    testsupport::LogCapture log;
    auto packed = compress(picture, true);
    // Filled beforehand to show that a failed call empties the output and leaves no old bytes in
    // it.
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_FALSE(eng::inflateBytes(packed.data(), packed.size() / 2, out)); // cut short
    EXPECT_TRUE(out.empty());
    // The exclusive or with a nonzero value is certain to change the byte, so the stream no longer
    // matches its gzip checksum even if it still decodes.
    packed[packed.size() / 2] ^= 0x55;
    EXPECT_FALSE(eng::inflateBytes(packed.data(), packed.size(), out)); // damaged
    // A mebibyte of zeros packs very small, so only the limit of 1000 output bytes can stop it.
    auto bomb = compress(std::vector<unsigned char>(1 << 20, 0), false);
    EXPECT_FALSE(eng::inflateBytes(bomb.data(), bomb.size(), out, 1000)); // past the cap
    EXPECT_FALSE(eng::inflateBytes(png.data(), png.size(), out));
    // One message for each of the four refused calls above.
    EXPECT_EQ(log.count("Inflate"), 4u);
}

TEST(PlistData, Base64RoundTripsAndRefusesJunk) {
    // Lengths 0 to 6 cover every remainder by three: "f" needs two padding signs, "fo" one and
    // "foo" none.
    for (std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        auto bytes = bytesOf(text);
        std::string encoded = eng::encodeBase64(bytes.data(), bytes.size());
        std::vector<unsigned char> back;
        ASSERT_TRUE(eng::decodeBase64(encoded, back)) << encoded;
        EXPECT_EQ(back, bytes);
    }
    // A round trip alone would miss an encoder and decoder that share the same wrong alphabet, so
    // one result is compared with its known text.
    EXPECT_EQ(eng::encodeBase64(reinterpret_cast<const unsigned char*>("foobar"), 6), "Zm9vYmFy");
    std::vector<unsigned char> out;
    // In turn: a length that is no multiple of four, a stray character, too much padding, data
    // after the padding, and padding at the front.
    for (const char* bad : {"Zm9", "Zm9v!", "Zg===", "Zg==Zg==", "=Zg="})
        EXPECT_FALSE(eng::decodeBase64(bad, out)) << bad;
}

} // namespace
