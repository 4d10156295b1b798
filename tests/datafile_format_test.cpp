// The data file image: where every field lands, what a hand-made file
// decodes to, and which damaged values are refused or mended.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "datafile/datafile.h"
#include "support.h"

namespace {

// Offsets written out here rather than taken from the code under test.
constexpr size_t CRIT_AT = 5;
// Eleven criterion slots of 42 bytes follow the five magic bytes, so the objects start at 5 + 462
// = 467. Twenty-one object slots of 64 bytes then end the image at 467 + 1344 = 1811.
constexpr size_t OBJ_AT = 5 + 42 * 11;
// Within a criterion slot the name takes bytes 0 to 40, its NUL included, and the weight is byte
// 41. For k = 3 the slot starts at 5 + 126 = 131.
size_t crit_at(int k) { return CRIT_AT + 42 * size_t(k); }
// Within an object slot the name takes bytes 0 to 50, the ten ratings 51 to 60, the reserved byte
// 61 and the score 62 and 63, low byte first.
size_t obj_at(int j) { return OBJ_AT + 64 * size_t(j); }

// A file image built byte by byte.
struct Image {
    // Zero is the empty value for every field, so a builder sets only the bytes a case is about.
    // The parentheses matter: in braces the two numbers would be read as a list of elements.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(1811, 0);
    // The length of 5 leaves out the literal's NUL. Byte 5 already belongs to the name of
    // criterion 0.
    Image() { std::memcpy(bytes.data(), "S&S1a", 5); }
    // Copies exactly the characters given, without padding or a NUL; the NUL is the zero already
    // in the image. A name may therefore have at most 40 characters here and 50 in object(). Both
    // return the image so that calls can be chained.
    Image& criterion(int k, const std::string& name, int8_t weight) {
        std::memcpy(&bytes[crit_at(k)], name.data(), name.size());
        // The weight is stored as a two's complement byte: -3 becomes 0xFD.
        bytes[crit_at(k) + 41] = uint8_t(weight);
        return *this;
    }
    Image& object(int j, const std::string& name, std::vector<int8_t> ratings, uint8_t lo, uint8_t hi) {
        std::memcpy(&bytes[obj_at(j)], name.data(), name.size());
        // A list shorter than ten leaves the remaining ratings at 0. One longer than ten would run
        // on into the reserved byte.
        for (size_t k = 0; k < ratings.size(); ++k) bytes[obj_at(j) + 51 + k] = uint8_t(ratings[k]);
        // The score is passed as its two bytes, so the byte order is stated by each case and not
        // by a conversion here: 0xD0, 0x07 stands for 0x07D0, which is 2000.
        bytes[obj_at(j) + 62] = lo;
        bytes[obj_at(j) + 63] = hi;
        return *this;
    }
};

// Two criteria and three objects, as the program itself would write them.
Image valid_image() {
    // The scores of the first two objects agree with their ratings and weights: 5 * 7 + 1 * -3 =
    // 32 = 0x20, and 2 * 7 + 2 * -3 = 8. The third carries the mark of a new object, 2000. Object
    // 0 has a blank name and is still in use, because its score is not 0.
    Image im;
    im.criterion(0, std::string("Price") + std::string(35, ' '), 7)
        .criterion(1, std::string("Noise") + std::string(35, ' '), -3)
        .object(0, std::string(50, ' '), {5, 1}, 0x20, 0x00)
        .object(1, std::string("Quiet one") + std::string(41, ' '), {2, 2}, 0x08, 0x00)
        .object(2, std::string("New") + std::string(47, ' '), {3, 3}, 0xD0, 0x07);
    return im;
}

// Each table has one slot more than its maximum. That end slot is part of the image too and has to
// be empty after a load.
struct Tables {
    Criterion crit[MAX_CRITERIA + 1];
    Object objs[MAX_OBJECTS + 1];
    // A pattern no decode produces, to show what a refusal left alone.
    Tables() {
        std::memset(crit, 0xA5, sizeof crit);
        std::memset(objs, 0x5A, sizeof objs);
    }
    // Compares raw bytes. That is sound for a refused image because the constructor set every
    // byte, padding included, to a fixed pattern, so two untouched instances are equal.
    bool operator==(const Tables& o) const {
        return std::memcmp(crit, o.crit, sizeof crit) == 0 && std::memcmp(objs, o.objs, sizeof objs) == 0;
    }
};

// Passes the whole image with its true size. Tests that need another length call decode_image
// themselves.
ImageStatus decode(const Image& im, Tables& t, const char** why = nullptr) {
    return decode_image(im.bytes.data(), im.bytes.size(), t.crit, t.objs, why);
}

TEST(DataFileImage, EmptyTablesGiveTheMagicAndZeros) {
    start_fresh();
    uint8_t image[DATA_FILE_SIZE];
    // Filled with a value that is not expected anywhere, so a byte the encoder skips shows up as
    // 0xEE and does not pass for a written zero.
    std::memset(image, 0xEE, sizeof image);
    encode_image(criteria, objects, image);
    EXPECT_EQ(0, std::memcmp(image, "S&S1a", 5));
    for (size_t i = 5; i < 1811; ++i) ASSERT_EQ(0, image[i]) << "offset " << i;
}

TEST(DataFileImage, EveryFieldLandsAtItsOffsetLittleEndian) {
    start_fresh();
    set_criterion(0, "A", 9);
    set_criterion(3, "D", -9);
    criteria[10].name[0] = 'z';  // whatever the table holds is written
    set_object(0, "first", {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 0x1234);
    // A score of -2 is 0xFFFE, so the bytes expected below are 0xFE and then 0xFF.
    set_object(19, "last", {5}, -2);
    objects[19].reserved = 0x9C;
    // The mark is the lowest 16-bit value, 0x8000, stored as 0x00 0x80. Slot 20 is the end slot,
    // and the encoder writes it as it stands, like the name in criterion 10.
    objects[20].score = ZERO_SUM_MARK;
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);

    EXPECT_EQ('A', image[crit_at(0)]);
    EXPECT_EQ(' ', image[crit_at(0) + 39]);
    EXPECT_EQ(0, image[crit_at(0) + 40]);
    EXPECT_EQ(9, image[crit_at(0) + 41]);
    EXPECT_EQ('D', image[crit_at(3)]);
    // -9 as a byte is 256 - 9 = 247 = 0xF7.
    EXPECT_EQ(0xF7, image[crit_at(3) + 41]);
    EXPECT_EQ('z', image[crit_at(10)]);
    EXPECT_EQ('f', image[obj_at(0)]);
    EXPECT_EQ(' ', image[obj_at(0) + 49]);
    EXPECT_EQ(0, image[obj_at(0) + 50]);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(k % 5 + 1, image[obj_at(0) + 51 + k]) << k;
    EXPECT_EQ(0x34, image[obj_at(0) + 62]);
    EXPECT_EQ(0x12, image[obj_at(0) + 63]);
    EXPECT_EQ('l', image[obj_at(19)]);
    EXPECT_EQ(0x9C, image[obj_at(19) + 61]);
    EXPECT_EQ(0xFE, image[obj_at(19) + 62]);
    EXPECT_EQ(0xFF, image[obj_at(19) + 63]);
    EXPECT_EQ(0x00, image[obj_at(20) + 62]);
    EXPECT_EQ(0x80, image[obj_at(20) + 63]);
    // The last slot starts at 467 + 1280 = 1747, and its 64 bytes end exactly at the declared size
    // of 1811.
    EXPECT_EQ(obj_at(20) + 64, size_t(DATA_FILE_SIZE));
}

TEST(DataFileImage, HandMadeFileDecodesToTheExpectedTables) {
    Image im;
    const std::string cp437_name = "Caf\x82 cr\x8Ame \xE1\xE9";  // Café crème ßΘ
    // The literal is split because a hex escape swallows every hex digit after it: in one piece,
    // the b and e of "bell" would join the 1B.
    const std::string control_name = "esc\x1B" "bell\x07" "tab\x09" "\x01\xFF";
    im.criterion(0, cp437_name, 1)
        .criterion(1, control_name, -9)
        .criterion(2, "left over", 0)  // an empty slot keeps its name
        .object(0, "big", {5, 4}, 0x34, 0x12)
        .object(1, control_name, {1, 1}, 0xFE, 0xFF)           // -2
        .object(2, "new", {3, 3}, 0xD0, 0x07)                  // NEW_OBJECT_SCORE
        .object(3, "zero", {2, 2}, 0x00, 0x80)                 // ZERO_SUM_MARK
        .object(4, "cancelled", {4, 5}, 0x00, 0x00);            // empty, leftovers
    im.bytes[obj_at(0) + 61] = 0x77;  // the reserved byte is kept

    Tables t;
    // Starts as a real pointer, so the null found afterwards proves that accepting an image clears
    // the reason.
    const char* why = "unset";
    ASSERT_EQ(ImageStatus::accepted, decode(im, t, &why));
    EXPECT_EQ(nullptr, why);
    EXPECT_EQ(cp437_name, std::string(t.crit[0].name));
    EXPECT_EQ(1, t.crit[0].weight);
    EXPECT_EQ(control_name, std::string(t.crit[1].name));
    EXPECT_EQ(-9, t.crit[1].weight);
    EXPECT_EQ("left over", std::string(t.crit[2].name));
    EXPECT_EQ(0, t.crit[2].weight);
    EXPECT_EQ(0x1234, t.objs[0].score);
    EXPECT_EQ(0x77, t.objs[0].reserved);
    EXPECT_EQ(5, t.objs[0].rating[0]);
    EXPECT_EQ(4, t.objs[0].rating[1]);
    EXPECT_EQ(0, t.objs[0].rating[2]);
    EXPECT_EQ(control_name, std::string(t.objs[1].name));
    EXPECT_EQ(-2, t.objs[1].score);
    EXPECT_EQ(NEW_OBJECT_SCORE, t.objs[2].score);
    EXPECT_EQ(ZERO_SUM_MARK, t.objs[3].score);
    // A score of 0 alone marks the slot as empty. The name and ratings around it are leftovers
    // that the load keeps.
    EXPECT_EQ(0, t.objs[4].score);
    EXPECT_EQ("cancelled", std::string(t.objs[4].name));
    EXPECT_EQ(4, t.objs[4].rating[0]);
    EXPECT_EQ(5, t.objs[4].rating[1]);
    // Objects 0 to 3 count, the one with ZERO_SUM_MARK among them, since only a score of 0 means
    // empty. In the same way criterion 2, with weight 0, is left out of the count of criteria.
    EXPECT_EQ(4, count_objects(t.objs));
    EXPECT_EQ(2, count_criteria(t.crit));
    EXPECT_EQ(nullptr, broken_table_rule(t.crit, t.objs));

    // What was accepted unchanged goes out again byte for byte.
    uint8_t again[DATA_FILE_SIZE];
    encode_image(t.crit, t.objs, again);
    EXPECT_EQ(0, std::memcmp(again, im.bytes.data(), DATA_FILE_SIZE));
}

// The order of the checks shows in the results: fewer than five bytes is too short, then the magic
// is compared, and only then is the full length required. Five wrong bytes are therefore not_sift,
// while five right ones alone are too_short.
TEST(DataFileImage, SizeAndMagicDecideBeforeAnyValue) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ImageStatus want;
    };
    const std::vector<uint8_t> full = valid_image().bytes;
    std::vector<uint8_t> longer = full;
    // Only the 300 added bytes become 0xFF; the image in front of them is unchanged, so the
    // surplus must have no effect on the tables.
    longer.resize(1811 + 300, 0xFF);
    std::vector<uint8_t> wrong_magic = full;
    wrong_magic[4] = 'b';
    const std::vector<Case> cases = {
        {"nothing", {}, ImageStatus::too_short},
        {"four bytes of the magic", {'S', '&', 'S', '1'}, ImageStatus::too_short},
        {"five other bytes", {'S', '&', 'S', '1', 'b'}, ImageStatus::not_sift},
        {"lower case", {'s', '&', 's', '1', 'a'}, ImageStatus::not_sift},
        {"whole image, wrong magic", wrong_magic, ImageStatus::not_sift},
        {"the magic alone", {full.begin(), full.begin() + 5}, ImageStatus::too_short},
        {"the magic and 100 bytes", {full.begin(), full.begin() + 105}, ImageStatus::too_short},
        {"one byte short", {full.begin(), full.end() - 1}, ImageStatus::too_short},
        {"the whole image", full, ImageStatus::accepted},
        {"extra bytes after it", longer, ImageStatus::accepted},
    };
    for (const Case& c : cases) {
        Tables t;
        const Tables before;
        EXPECT_EQ(c.want, decode_image(c.bytes.data(), c.bytes.size(), t.crit, t.objs)) << c.what;
        if (c.want != ImageStatus::accepted) {
            EXPECT_TRUE(t == before) << c.what << ": the tables changed";
        } else {
            EXPECT_EQ(7, t.crit[0].weight) << c.what;
            EXPECT_EQ(2000, t.objs[2].score) << c.what;
            EXPECT_EQ(nullptr, broken_table_rule(t.crit, t.objs)) << c.what;
        }
    }
}

// Values the program never writes. Each case changes the valid image, and
// either the file is refused and the tables stay as they were, or it loads
// with the damage mended and every table rule holding.
TEST(DataFileImage, DamagedValuesAreRefusedOrMended) {
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    using Check = std::function<void(const Tables&)>;
    struct Case {
        const char* what;
        Edit edit;
        bool refused;
        Check check;
    };
    // The loop runs a check only for accepted images, so refused cases carry this empty one.
    const auto none = [](const Tables&) {};
    // The edits start from two criteria and three objects. Weight byte 41 of criterion 4 thus
    // leaves slots 2 and 3 empty before it, and offset 53 of an object is its third rating, which
    // has no criterion. Rating damage is fatal only in an object in use; in an empty slot it is
    // mended.
    const std::vector<Case> cases = {
        {"weight +10", [](auto& b) { b[crit_at(0) + 41] = 10; }, true, none},
        {"weight -10", [](auto& b) { b[crit_at(1) + 41] = uint8_t(-10); }, true, none},
        {"weight -128", [](auto& b) { b[crit_at(1) + 41] = 0x80; }, true, none},
        {"weight 127", [](auto& b) { b[crit_at(0) + 41] = 0x7F; }, true, none},
        {"criterion after a gap", [](auto& b) { b[crit_at(4) + 41] = 2; }, true, none},
        {"eleventh criterion", [](auto& b) { b[crit_at(10) + 41] = 1; }, true, none},
        {"object after a gap", [](auto& b) { b[obj_at(5) + 62] = 1; }, true, none},
        {"twenty-first object", [](auto& b) { b[obj_at(20) + 63] = 0x80; }, true, none},
        {"in-use rating 0", [](auto& b) { b[obj_at(1) + 52] = 0; }, true, none},
        {"in-use rating 6", [](auto& b) { b[obj_at(0) + 51] = 6; }, true, none},
        {"in-use rating -1", [](auto& b) { b[obj_at(2) + 52] = 0xFF; }, true, none},
        {"in-use rating under an empty criterion", [](auto& b) { b[obj_at(0) + 53] = 3; }, true, none},
        {"in-use rating far past the labels", [](auto& b) { b[obj_at(0) + 51] = 0x7F; }, true, none},

        {"criterion name without its NUL",
         [](auto& b) { std::memset(&b[crit_at(0)], 'x', 41); }, false,
         [](const Tables& t) {
             // All 41 name bytes were x. The load turns the last into the NUL, which leaves 40
             // characters, and the weight in the next byte is untouched.
             EXPECT_EQ(std::string(40, 'x'), std::string(t.crit[0].name));
             EXPECT_EQ(7, t.crit[0].weight);
         }},
        {"object name without its NUL in an empty slot",
         [](auto& b) { std::memset(&b[obj_at(7)], 'y', 51); }, false,
         [](const Tables& t) { EXPECT_EQ(std::string(50, 'y'), std::string(t.objs[7].name)); }},
        {"leftovers in the last slots",
         [](auto& b) {
             std::memset(&b[crit_at(10)], 'c', 41);
             // 62 bytes cover name, ratings and reserved byte but stop before the score. A score
             // other than 0 would put the end slot in use, and the image would be refused.
             std::memset(&b[obj_at(20)], 'o', 62);
         },
         false,
         [](const Tables& t) {
             const Criterion blank_c{};
             const Object blank_o{};
             EXPECT_EQ(0, std::memcmp(&t.crit[10], &blank_c, sizeof blank_c));
             EXPECT_EQ(0, std::memcmp(&t.objs[20], &blank_o, sizeof blank_o));
         }},
        {"leftover ratings in an empty slot",
         [](auto& b) {
             b[obj_at(3) + 51] = 4;     // a rating the column can take: kept
             b[obj_at(3) + 52] = 9;     // out of range: cleared
             b[obj_at(3) + 53] = 2;     // under an empty criterion: cleared
             b[obj_at(3) + 60] = 0x80;  // the same
             b[obj_at(4) + 51] = 0xFB;  // negative: cleared
         },
         false,
         [](const Tables& t) {
             EXPECT_EQ(4, t.objs[3].rating[0]);
             EXPECT_EQ(0, t.objs[3].rating[1]);
             EXPECT_EQ(0, t.objs[3].rating[2]);
             // Rating 9 is byte 51 + 9 = 60 of the slot, the one set to 0x80 above.
             EXPECT_EQ(0, t.objs[3].rating[9]);
             EXPECT_EQ(0, t.objs[4].rating[0]);
         }},
        {"reserved bytes of objects in use and not",
         [](auto& b) {
             b[obj_at(0) + 61] = 0xFF;
             b[obj_at(9) + 61] = 0x01;
         },
         false,
         [](const Tables& t) {
             EXPECT_EQ(0xFF, t.objs[0].reserved);
             EXPECT_EQ(0x01, t.objs[9].reserved);
         }},
        {"a score of each extreme",
         [](auto& b) {
             b[obj_at(0) + 62] = 0xFF;
             b[obj_at(0) + 63] = 0x7F;
             b[obj_at(1) + 62] = 0x00;
             b[obj_at(1) + 63] = 0x80;
             b[obj_at(2) + 62] = 0x01;
             b[obj_at(2) + 63] = 0x80;
         },
         false,
         [](const Tables& t) {
             // Scores are not checked against ratings and weights: object 0 keeps 32767 although
             // its ratings give 32. The 0x8001 of object 2 is -32767, one above the mark.
             EXPECT_EQ(INT16_MAX, t.objs[0].score);
             EXPECT_EQ(ZERO_SUM_MARK, t.objs[1].score);
             EXPECT_EQ(INT16_MIN + 1, t.objs[2].score);
         }},
        {"ten criteria and twenty objects",
         [](auto& b) {
             // Even slots get 1, 3, 5, 7, 9 and odd slots -1, -3, -5, -7, -9. None is 0, which
             // would leave a gap.
             for (int k = 0; k < 10; ++k) b[crit_at(k) + 41] = uint8_t(k % 2 ? -(k + 0) : k + 1);
             for (int j = 0; j < 20; ++j) {
                 for (int k = 0; k < 10; ++k) b[obj_at(j) + 51 + k] = uint8_t((j + k) % 5 + 1);
                 // Only the low byte is set. Object 2 keeps its high byte 0x07 and ends up with
                 // 0x0703, which is still a score in use.
                 b[obj_at(j) + 62] = uint8_t(j + 1);
             }
         },
         false,
         [](const Tables& t) {
             EXPECT_EQ(10, count_criteria(t.crit));
             EXPECT_EQ(20, count_objects(t.objs));
         }},
    };
    for (const Case& c : cases) {
        Image im = valid_image();
        c.edit(im.bytes);
        Tables t;
        const Tables before;
        const char* why = nullptr;
        const ImageStatus got = decode(im, t, &why);
        if (c.refused) {
            EXPECT_EQ(ImageStatus::damaged, got) << c.what;
            EXPECT_NE(nullptr, why) << c.what;
            EXPECT_TRUE(t == before) << c.what << ": a refused image changed the tables";
        } else {
            // An ASSERT, because it leaves the test at once: the checks below would otherwise read
            // the fill pattern as if it were a loaded table.
            ASSERT_EQ(ImageStatus::accepted, got) << c.what << ": " << (why ? why : "");
            EXPECT_EQ(nullptr, broken_table_rule(t.crit, t.objs)) << c.what;
            c.check(t);
        }
    }
}

TEST(DataFileImage, WhatIsEncodedDecodesToTheSameTables) {
    start_fresh();
    for (int k = 0; k < 6; ++k) set_criterion(k, k % 2 ? "odd" : "even one", int8_t(k % 2 ? -(k + 1) : k + 4));
    criteria[7].name[0] = 'q';  // leftover of a removed criterion
    for (int j = 0; j < 12; ++j) {
        set_object(j, "obj", {int8_t(j % 5 + 1), 2, 3, 4, 5, 1}, int16_t(300 - 50 * j));
        objects[j].name[3] = char(0x80 + j);
    }
    // The loop gave object 6 a score of 300 - 50 * 6 = 0, which would make it an empty slot
    // between used ones. The mark keeps it in use.
    objects[6].score = ZERO_SUM_MARK;
    objects[3].reserved = 0x42;
    // The three leftover ratings lie in range and under criteria in use, so the load has nothing
    // to clear and the comparison below can demand equal bytes.
    set_object(12, "cancelled", {3, 3, 3}, 0);  // leftover ratings stay
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);

    Tables t;
    ASSERT_EQ(ImageStatus::accepted, decode_image(image, sizeof image, t.crit, t.objs));
    EXPECT_EQ(0, std::memcmp(t.crit, criteria, sizeof criteria));
    EXPECT_EQ(0, std::memcmp(t.objs, objects, sizeof objects));
}

}  // namespace
