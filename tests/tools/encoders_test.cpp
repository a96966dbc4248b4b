/*
 * Sends small inputs through the asset encoders and reads the results back, with spng and tinyxml2
 * for pictures and XML, and with the matching decoder or reader for base64, gzip and WAV. The
 * sound tests also require the same key to give the same samples, and the same samples the same
 * file.
 */
#include "core/encoding.h"
#include "core/message_writer.h"
#include "core/particle_writer.h"
#include "core/picture.h"
#include "core/png_writer.h"
#include "core/sound_synth.h"
#include "core/wav_writer.h"

#include <gtest/gtest.h>
#include <spng.h>
#include <tinyxml2.h>

#include <string>

namespace {
using namespace assetgen;

TEST(Encoding, Base64RoundTripsEveryTailLength) {
    // Lengths 0 to 5 meet each remainder by three twice: 1 and 4 bytes end in two pad signs, 2 and
    // 5 in one, 0 and 3 in none.
    const char* expected[] = {"", "AA==", "AAE=", "AAEC", "AAECAw==", "AAECAwQ="};
    for (size_t n = 0; n < 6; ++n) {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < n; ++i)
            data.push_back(static_cast<uint8_t>(i));
        EXPECT_EQ(base64Encode(data), expected[n]);
        EXPECT_EQ(base64Decode(expected[n]), data);
    }
    // One character outside the alphabet empties the whole result; no partial data comes back.
    EXPECT_TRUE(base64Decode("AA*=").empty());
}

TEST(Encoding, GzipHasNoTimeStampAndRoundTrips) {
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 % 13);
    std::vector<uint8_t> packed = gzipCompress(data);
    // A gzip header takes 10 bytes and the trailer 8, so a larger size means there is a body.
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    // Bytes 4 to 7 hold the modification time; a real one would make the output differ from run to
    // run.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(packed[i], 0) << "time stamp byte " << i;
    EXPECT_EQ(gzipDecompress(packed), data);
    // Half a stream must give nothing, not the part that could still be unpacked.
    packed.resize(packed.size() / 2);
    EXPECT_TRUE(gzipDecompress(packed).empty());
}

TEST(Encoding, PicturesKeepStraightAlphaThroughPng) {
    Picture p(4, 2, nullptr);
    // Half opacity makes alpha about 128 and leaves the colour at 255, 128, 64; premultiplied, red
    // would be near 128 too.
    p.rect(0, 0, 2, 2, {Fill::solid(Color::rgb(0xff8040, 0.5)), {}});
    Image drawn = p.toImage();
    const uint8_t* px = drawn.at(0, 0);
    EXPECT_EQ(px[0], 255); // not darkened by premultiplication
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_NEAR(px[3], 128, 1);
    // The rectangle covers columns 0 and 1 only, so column 3 stays clear.
    EXPECT_EQ(drawn.at(3, 1)[3], 0);

    std::vector<uint8_t> png = encodePng(drawn);
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::vector<uint8_t> decoded(4 * 2 * 4);
    ASSERT_EQ(spng_decode_image(ctx, decoded.data(), decoded.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
    EXPECT_EQ(decoded, drawn.pixels());
}

TEST(Encoding, EmbeddedParticleTextureIsGzippedPngInBase64) {
    std::vector<uint8_t> png = encodePng(Image(2, 2));
    std::string text = writeParticlePlist(ParticleEmitter{}, "dot.png", &png);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* dict = doc.FirstChildElement("plist")->FirstChildElement("dict");
    std::string data, name;
    int maxParticles = 0;
    // A plist dict lists its entries flat, each key element followed by its value as the next
    // sibling.
    for (auto* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        std::string key = k->GetText();
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        if (key == "textureImageData") data = v->GetText();
        if (key == "textureFileName") name = v->GetText();
        if (key == "maxParticles") maxParticles = v->IntText();
    }
    EXPECT_EQ(name, "dot.png");
    EXPECT_EQ(maxParticles, ParticleEmitter{}.maxParticles);
    // Undone in reverse order: base64 is the outer layer, gzip the inner one.
    EXPECT_EQ(gzipDecompress(base64Decode(data)), png);
}

TEST(Encoding, MessageTablesEscapeWhatXmlNeeds) {
    // The first text has all five characters XML reserves and a line break, the second a
    // three-byte UTF-8 character; both must survive parsing unchanged.
    std::string xml =
        writeMessageTable({{"a:1", "x & <y> \"q\" 'r'\nnext"}, {"b:2", "\xe4\xb8\xad"}});
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* row = doc.FirstChildElement("XML_TABLE")->FirstChildElement();
    EXPECT_STREQ(row->FirstAttribute()->Name(), "Key");
    EXPECT_STREQ(row->Attribute("Text"), "x & <y> \"q\" 'r'\nnext");
    EXPECT_STREQ(row->NextSiblingElement()->Attribute("Text"), "\xe4\xb8\xad");
}

TEST(Sound, KeysGiveShortDistinctRepeatableSounds) {
    std::vector<std::vector<int16_t>> seen;
    for (int i = 0; i < 160; ++i) {
        // The number grows each round, so all 160 keys differ: Common:100, Spa:101, Common:102.
        std::string key = (i % 2 ? "Spa:" : "Common:") + std::to_string(100 + i);
        SoundRecipe recipe = soundForKey(key);
        EXPECT_GE(recipe.seconds(), 0.15) << key;
        EXPECT_LE(recipe.seconds(), 0.6) << key;
        std::vector<int16_t> samples = synthesize(recipe);
        EXPECT_EQ(samples, synthesize(soundForKey(key)));
        // Compared with every earlier sound, 12720 pairs in all, so no two keys may share their
        // samples.
        for (const auto& other : seen)
            EXPECT_NE(other, samples) << key;
        seen.push_back(std::move(samples));
    }
}

TEST(Sound, WavFilesReadBackWithTheirLength) {
    SoundRecipe recipe = tuneForKey("BGM:001", 1.0);
    std::vector<int16_t> samples = synthesize(recipe);
    std::vector<uint8_t> wav = encodeWav(samples, recipe.sampleRate);
    // 44 bytes is the size of a plain PCM WAV header.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    int64_t frames = 0;
    int rate = 0;
    ASSERT_TRUE(readSoundInfo(wav, &frames, &rate));
    // Frames equal samples only in a mono file.
    EXPECT_EQ(frames, static_cast<int64_t>(samples.size()));
    EXPECT_EQ(rate, recipe.sampleRate);
    EXPECT_NEAR(static_cast<double>(frames) / rate, 1.0, 0.01);
    EXPECT_EQ(wav, encodeWav(samples, recipe.sampleRate));
    // Three bytes are no sound file, and the reader must say so by returning false.
    EXPECT_FALSE(readSoundInfo({1, 2, 3}, &frames, &rate));
}

} // namespace
